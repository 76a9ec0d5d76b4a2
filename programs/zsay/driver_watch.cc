// zsay's connection of its own to the voice driver.
#include "programs/zsay/driver_watch.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include "library/host_posix.h"
#include "library/voice_wire.h"

namespace {

// A descriptor of 0 or more belongs to the caller, who must close it. *path is filled before the
// connection is tried, so it holds the socket's path even when nothing listens there; it stays
// untouched when no path was found.
int connect_driver_socket(std::string* path) {
  VoiceSocketPath place{};
  if (voice_socket_path(false, &place) != VoicePlace::kFound) {
    return -1;
  }
  if (path != nullptr) {
    *path = place.data();
  }
  return connect_voice_socket(place.data());
}

// One call on fd: the answer word, or false when none came within wait_ms (-1: no
// limit) or the connection ended.
bool call(int fd, VoiceFunction function, int wait_ms, uint16_t* word) {
  const auto byte = static_cast<uint8_t>(function);
  // A busy driver may have closed the connection first: its word is still there.
  const bool sent = ::send(fd, &byte, 1, MSG_NOSIGNAL) == 1;
  std::array<uint8_t, kVoiceReplySize> answer{};
  size_t got = 0;
  // The socket is a byte stream, so the answer word may come in pieces; it is decoded only once it
  // is whole.
  while (got < answer.size()) {
    pollfd request{fd, POLLIN, 0};
    const int ready = ::poll(&request, 1, wait_ms);
    if (ready <= 0) {
      return false;
    }
    const ssize_t n = ::recv(fd, answer.data() + got, answer.size() - got, 0);
    if (n <= 0) {
      return false;
    }
    got += static_cast<size_t>(n);
  }
  *word = decode_voice_word(answer);
  // After a failed send the word cannot be an answer to this call, so only the busy word, sent
  // unasked, is accepted.
  return sent || *word == kVoiceBusy;
}

}  // namespace

DriverState probe_driver(int wait_ms) {
  const int fd = connect_driver_socket(nullptr);
  if (fd < 0) {
    return DriverState::kNone;
  }
  uint16_t word = 0;
  const bool answered = call(fd, VoiceFunction::IDENTIFY, wait_ms, &word);
  ::close(fd);
  if (!answered) {
    return DriverState::kSilent;
  }
  // Tested before the identification, or a busy driver would be taken for something that is no
  // driver.
  if (word == kVoiceBusy) {
    return DriverState::kBusy;
  }
  return word == kVoiceIdentification ? DriverState::kAnswers : DriverState::kNotADriver;
}

bool DriverWatch::start() {
  // Closes a connection from an earlier start, whose descriptor would otherwise be lost.
  stop();
  fd_ = connect_driver_socket(nullptr);
  return fd_ >= 0;
}

bool DriverWatch::gone() const {
  if (fd_ < 0) {
    return false;
  }
  pollfd request{fd_, POLLIN, 0};
  // A timeout of 0 makes this a look without waiting. Nothing to read means that the connection is
  // still open and silent.
  if (::poll(&request, 1, 0) <= 0) {
    return false;
  }
  std::array<uint8_t, kVoiceReplySize> word{};
  // Peeking leaves the bytes queued, so a later call sees the same state. A closed connection
  // reads as 0 bytes, fails the size test and counts as gone.
  if (::recv(fd_, word.data(), word.size(), MSG_PEEK | MSG_DONTWAIT) ==
          static_cast<ssize_t>(word.size()) &&
      decode_voice_word(word) == kVoiceBusy) {
    ::close(fd_);
    // Without a descriptor, later calls return false at the top. This change inside a const method
    // is why fd_ is mutable.
    fd_ = -1;
    return false;
  }
  return true;
}

void DriverWatch::stop() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

DriverState release_resident_driver(std::string* path) {
  const int fd = connect_driver_socket(path);
  if (fd < 0) {
    return DriverState::kNone;
  }
  uint16_t word = 0;
  const bool answered = call(fd, VoiceFunction::RELEASE, -1, &word);
  ::close(fd);
  if (answered && word == kVoiceBusy) {
    return DriverState::kBusy;
  }
  return answered ? DriverState::kAnswers : DriverState::kSilent;
}

pid_t driver_process() {
  const int fd = connect_driver_socket(nullptr);
  if (fd < 0) {
    return 0;
  }
  ucred peer{};
  socklen_t length = sizeof peer;
  // For a Unix socket the kernel reports the process that called listen, so the driver need not
  // answer.
  const bool known =
      ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer;
  ::close(fd);
  return known ? peer.pid : 0;
}

bool wait_for_end(pid_t pid, int wait_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    // The state is the field after the command's closing bracket in /proc/PID/stat.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
      return true;
    }
    // The command may itself hold brackets and blanks, so the last bracket counts: in "42 (a) b) S
    // 1" the state is the S two places after it.
    const size_t bracket = line.rfind(')');
    if (bracket == std::string::npos || bracket + 2 >= line.size() || line[bracket + 2] == 'Z') {
      return true;
    }
    // Checked after the state, so even a wait_ms of 0 takes one look.
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
