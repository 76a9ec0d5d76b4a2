// The relay thread: reads the driver's WAV stream from the FIFO and writes it out.
#include "programs/zsay/wav_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kHeaderBytes = 44;  // the driver's header: RIFF, fmt of 16 bytes, data
constexpr int kLookMs = 20;          // how often a FIFO no driver has opened is looked at

bool write_all(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      if (n == 0) {
        errno = EIO;
      }
      return false;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

void put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    at[i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

}  // namespace

WavRelay::~WavRelay() {
  std::string ignored;
  finish(&ignored);
}

bool WavRelay::start(const std::string& fifo, const std::string& target, std::string* error) {
  target_ = target;
  if (!target.empty()) {
    out_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (out_ < 0) {
      *error = "cannot write " + target + ": " + std::strerror(errno);
      return false;
    }
    struct stat info {};
    if (::fstat(out_, &info) == 0 && !S_ISREG(info.st_mode)) {
      target_.clear();  // a device or a pipe: written as a stream, never removed
    }
  } else {
    out_ = STDOUT_FILENO;
  }
  if (::mkfifo(fifo.c_str(), 0600) != 0 ||
      (in_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    *error = "cannot make the pipe for the WAV " + fifo + ": " + std::strerror(errno);
    if (!target_.empty()) {
      ::unlink(target_.c_str());
    }
    return false;
  }
  // The thread takes no signal: they stay with the main thread, which stops on them.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  thread_ = std::thread([this] { run(); });
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return true;
}

// Once the relay ends, the driver's next write fails at once instead of waiting for
// room in the FIFO.
void WavRelay::run() {
  relay();
  ::close(in_);
  in_ = -1;
}

void WavRelay::relay() {
  std::array<uint8_t, 1 << 16> block{};
  const bool file = !target_.empty();
  for (;;) {
    const ssize_t n = ::read(in_, block.data(), block.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0 && errno != EAGAIN) {
      failure_ = std::string("cannot read the driver's WAV: ") + std::strerror(errno);
      return;
    }
    if (n == 0 && (written_ > 0 || stopping_)) {
      return;  // the driver has closed it (or, zsay done, none ever opened it)
    }
    if (n <= 0) {
      // Nothing yet, or no driver has opened the FIFO (a read then also gives 0).
      pollfd ready{in_, POLLIN, 0};
      ::poll(&ready, 1, kLookMs);
      continue;
    }
    if (!write_all(out_, block.data(), static_cast<size_t>(n))) {
      failure_ = std::strerror(errno);
      return;
    }
    written_ += static_cast<uint64_t>(n);
    if (file && written_ >= kHeaderBytes) {
      // The sizes the stream leaves open, as far as the file goes, so that it is
      // whole whenever zsay stops.
      std::array<uint8_t, 4> riff{};
      std::array<uint8_t, 4> data{};
      const uint64_t sound = (written_ - kHeaderBytes) & ~uint64_t{1};
      put32(riff.data(), static_cast<uint32_t>(sound + kHeaderBytes - 8));
      put32(data.data(), static_cast<uint32_t>(sound));
      if (::pwrite(out_, riff.data(), riff.size(), 4) != 4 ||
          ::pwrite(out_, data.data(), data.size(), 40) != 4) {
        failure_ = std::strerror(errno);
        return;
      }
    }
  }
}

bool WavRelay::finish(std::string* error) {
  if (!thread_.joinable()) {
    return true;
  }
  stopping_ = true;
  thread_.join();
  if (failure_.empty() && written_ < kHeaderBytes) {
    failure_ = "no WAV came from the voice driver";
  }
  if (out_ != STDOUT_FILENO && out_ >= 0) {
    if (::close(out_) != 0 && failure_.empty()) {
      failure_ = std::strerror(errno);
    }
  }
  out_ = -1;
  if (!failure_.empty()) {
    *error = failure_;
    if (!target_.empty()) {
      ::unlink(target_.c_str());
      *error += "; the incomplete file is removed";
    }
    return false;
  }
  return true;
}
