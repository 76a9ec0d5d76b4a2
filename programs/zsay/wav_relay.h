// The WAV of zsay's own driver, passed on as it is made: the driver writes a stream
// (sizes open) into a FIFO in zsay's private folder, and a thread of zsay's copies it
// to standard output as it comes (or into a file, whose header it brings up to date
// with the true sizes after every block). A failed write ends the relay, which the
// caller reports; a file that could not be written whole is removed.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class WavRelay {
 public:
  WavRelay() = default;
  ~WavRelay();
  WavRelay(const WavRelay&) = delete;
  WavRelay& operator=(const WavRelay&) = delete;

  // Makes the FIFO at fifo and opens the destination: the file target (created or
  // emptied), or standard output when target is empty. False, with the reason in
  // *error, when either cannot be made; no file is then left behind.
  bool start(const std::string& fifo, const std::string& target, std::string* error);
  // Waits until the driver has closed its end (or, when it never opened it, stops).
  // False, with the reason, when a write failed or no WAV came; a file that is not
  // whole is then removed.
  bool finish(std::string* error);

 private:
  void run();
  void relay();

  std::string target_;
  int in_ = -1;
  int out_ = -1;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  uint64_t written_ = 0;
  std::string failure_;  // set by the thread; read after it has ended
};
