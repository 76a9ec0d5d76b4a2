// A voice driver for tests: listens on the driver socket (the wire form of
// library/voice_wire.h), records every call and answers identify with a chosen word. Runs in a
// thread of a test or as the body of the test driver programs. Test code only.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "library/voice_wire.h"

class TestVoiceServer {
 public:
  struct Options {
    std::string socket_path;           // empty: where voice_socket_path says
    uint16_t identification = 0x5644;  // the answer to identify
    bool end_on_release = false;       // a program ends after release
    std::string journal;               // file that gets one line per call; empty: none
    bool record = true;                // false: take the calls and keep only a count
    int idle_seconds = 0;              // end after this long without a request; 0: never
  };

  explicit TestVoiceServer(Options options);
  ~TestVoiceServer();
  TestVoiceServer(const TestVoiceServer&) = delete;
  TestVoiceServer& operator=(const TestVoiceServer&) = delete;

  // Binds and listens; false (with the reason in error()) when the name is taken.
  bool listen();
  // Serves until stop(), release (with end_on_release) or the idle time.
  void serve();
  // listen() and serve() in a thread; stop() ends it and closes the socket.
  bool start();
  void stop();

  // Each call as a line: "speak TEXT" (without its '$'), "pitch N", "rate N",
  // "identify", "release", "unknown 0xNN".
  std::vector<std::string> calls() const;
  // The texts of the speak calls, in order.
  std::vector<std::string> spoken() const;
  uint64_t call_count() const;
  void clear();
  const std::string& error() const { return error_; }

  // The socket path of this user's driver (its folder made when missing).
  static std::string default_path();

 private:
  struct Client {
    int fd;
    std::unique_ptr<VoiceCallDecoder> decoder;
  };
  enum class Outcome { KEEP, GONE, END };
  Outcome handle(Client& client);
  void note(const std::string& line);
  void close_listener();

  Options options_;
  int listener_ = -1;
  int lock_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  uint64_t count_ = 0;
  std::string error_;
};

// Journal lines show control bytes, bytes of 0x80 and above and a backslash as \xNN.
// Appends one line to a journal file (O_APPEND, so several processes may share it).
void append_journal(const std::string& path, const std::string& line);
// The lines of a journal file; empty when there is none.
std::vector<std::string> read_journal(const std::string& path);
