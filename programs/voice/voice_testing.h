// Test helpers for the voice driver and zsay: scratch folders, running programs,
// talking to the driver socket, reading journals and WAV lengths. The test main
// (in voice_testing.cc) gives each test process a voice socket of its own
// (ZEDERA_VOICE_SOCKET), so tests never meet a real driver or each other, and makes
// the process the reaper of the drivers its tests detach.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A folder under /tmp, removed with everything in it at the end of the test.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct RunResult {
  int exit_code = -1;  // -1 when the program did not end normally
  std::string out;
  std::string err;
};

// Runs a program to its end with extra environment variables ("NAME=value") and
// standard input from a string, in the given directory (empty: the current one).
RunResult run_program(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment = {},
                      const std::string& input = "", const std::string& directory = "");

std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);

// The driver socket of this test process (ZEDERA_VOICE_SOCKET, set by the test main).
std::string driver_socket();
// A connection to the driver socket, or -1 when none listens (or it is another user's).
int connect_driver();
// A connection to a socket at path without the check of the listener's user.
int connect_any_driver(const std::string& path);
bool driver_listening();
// One call: the request bytes, then the 16-bit answer. False when the driver closed
// the connection or sent no whole answer.
bool driver_call(int fd, const std::string& request, uint16_t* reply);

// The journal's call lines (those not starting with "#"), and its notes.
std::vector<std::string> journal_calls(const std::string& path);
std::vector<std::string> journal_notes(const std::string& path);
// The speak strings of the journal, unquoted ("/HEHLOW$").
std::vector<std::string> journal_speech(const std::string& path);
// The pid of the driver that wrote the journal (its "listens" line), or 0.
pid_t journal_driver_pid(const std::string& path);

// Waits (at most the given seconds) for a driver detached by a test to end, and
// reaps it; kills it when it does not.
bool wait_for_driver_end(pid_t pid, int seconds = 10);

// The length of a WAV file's sound in seconds, or -1 when it is no WAV.
double wav_seconds(const std::string& path);
