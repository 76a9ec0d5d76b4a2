// What the module sends, caught inside zsay for --phonemes: a socket of zsay's own in
// a private folder that answers the module's calls as a voice driver would and keeps
// the speak strings, so the module translates as ever and no driver is started. How
// the strings are shown is left to phoneme_line().
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "library/voice_wire.h"
#include "programs/zsay/private_folder.h"

class PhonemeCapture {
 public:
  PhonemeCapture() = default;
  ~PhonemeCapture();  // stops serving; the folder goes with the socket in it
  PhonemeCapture(const PhonemeCapture&) = delete;
  PhonemeCapture& operator=(const PhonemeCapture&) = delete;

  // Makes the folder (mode 0700, under $TMPDIR or /tmp), listens on a socket in it and
  // serves it on a thread. False, with the reason in *error, when any step fails.
  bool start(std::string* error);
  // The socket's path, for ZEDERA_VOICE_SOCKET.
  const std::string& socket_path() const { return socket_path_; }
  // The speak strings received since the last take, each without its '$'. Every
  // string of a module call is here once the call has returned: the module waits
  // for the answer, and a string is kept before it is answered.
  std::vector<std::string> take();

 private:
  void serve();
  bool serve_bytes(int fd, VoiceCallDecoder& decoder);

  PrivateFolder folder_;
  std::string socket_path_;
  int listen_fd_ = -1;
  int stop_fds_[2] = {-1, -1};  // a pipe: a byte on it ends the thread
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> speech_;
};

// One output line of --phonemes from the speak strings of one input line: each
// string as sent, one after another with a blank between; a string that is only a
// blank or control characters is a word break and shows as nothing more; a blank
// inside a string (a short break of an exception translation) shows as "_", and the
// blank the module adds at the end of a translation is left off.
std::string phoneme_line(const std::vector<std::string>& speech);
