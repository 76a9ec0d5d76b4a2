// The capturing socket: one thread that accepts the module's connection and answers
// each call with what the voice driver answers (voice_wire.h decodes the wire form),
// keeping the speak strings.
#include "programs/zsay/capture.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "library/voice_wire.h"

namespace {

bool send_all(int fd, std::span<const uint8_t> bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  return true;
}

// True when the peer of a connection is this same user.
bool same_user(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
         peer.uid == ::getuid();
}

}  // namespace

PhonemeCapture::~PhonemeCapture() {
  if (thread_.joinable()) {
    const char stop = 0;
    ssize_t ignored = ::write(stop_fds_[1], &stop, 1);
    (void)ignored;
    thread_.join();
  }
  for (int& fd : {std::ref(listen_fd_), std::ref(stop_fds_[0]), std::ref(stop_fds_[1])}) {
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
  }
}

bool PhonemeCapture::start(std::string* error) {
  if (!folder_.make("zsay-phonemes-", error)) {
    return false;
  }
  socket_path_ = folder_.file("socket");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socket_path_.size() >= sizeof address.sun_path) {
    *error = "the socket path " + socket_path_ + " is too long";
    socket_path_.clear();
    return false;
  }
  std::memcpy(address.sun_path, socket_path_.c_str(), socket_path_.size() + 1);
  listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0 ||
      ::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 4) != 0 || ::pipe2(stop_fds_, O_CLOEXEC) != 0) {
    *error = "cannot listen on " + socket_path_ + ": " + std::strerror(errno);
    return false;
  }
  // The thread takes no signal: they are zsay's, to end a read of its input early.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &previous);
  thread_ = std::thread([this] { serve(); });
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return true;
}

std::vector<std::string> PhonemeCapture::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> taken;
  taken.swap(speech_);
  return taken;
}

// Every connection is served: the module's, and zsay's own look at the driver.
void PhonemeCapture::serve() {
  struct Connection {
    int fd;
    std::unique_ptr<VoiceCallDecoder> decoder;
  };
  std::vector<Connection> connections;
  std::vector<pollfd> wait;
  for (;;) {
    wait.assign({pollfd{stop_fds_[0], POLLIN, 0}, pollfd{listen_fd_, POLLIN, 0}});
    for (const Connection& connection : connections) {
      wait.push_back(pollfd{connection.fd, POLLIN, 0});
    }
    if (::poll(wait.data(), wait.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    if (wait[0].revents != 0) {
      break;
    }
    // Connections first, by their places in wait, before any is added or removed.
    for (size_t i = connections.size(); i-- > 0;) {
      if (wait[i + 2].revents != 0 && !serve_bytes(connections[i].fd, *connections[i].decoder)) {
        ::close(connections[i].fd);
        connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    if (wait[1].revents != 0) {
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0 && same_user(fd)) {
        connections.push_back(Connection{fd, std::make_unique<VoiceCallDecoder>()});
      } else if (fd >= 0) {
        ::close(fd);
      }
    }
  }
  for (const Connection& connection : connections) {
    ::close(connection.fd);
  }
}

// Reads what a connection has sent and answers every call it completes; false when
// the peer has closed it or cannot be answered.
bool PhonemeCapture::serve_bytes(int fd, VoiceCallDecoder& decoder) {
  std::array<uint8_t, 4096> bytes{};
  ssize_t n = 0;
  do {
    n = ::recv(fd, bytes.data(), bytes.size(), 0);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    return false;
  }
  std::span<const uint8_t> rest(bytes.data(), static_cast<size_t>(n));
  while (!rest.empty()) {
    const size_t took = decoder.take(rest);
    rest = rest.subspan(took);
    if (!decoder.complete()) {
      if (took == 0) {
        break;
      }
      continue;
    }
    const VoiceCallDecoder::Call call = decoder.call();
    if (call.function == static_cast<uint8_t>(VoiceFunction::SPEAK) && !call.text.empty()) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Without its '$'.
      speech_.emplace_back(reinterpret_cast<const char*>(call.text.data()), call.text.size() - 1);
    }
    if (!send_all(fd, encode_voice_word(voice_reply_word(call.function)))) {
      return false;
    }
  }
  return true;
}

std::string phoneme_line(const std::vector<std::string>& speech) {
  std::string line;
  for (const std::string& text : speech) {
    std::string shown;
    for (const char c : text) {
      const bool printable = static_cast<unsigned char>(c) > ' ' && c != 0x7F;
      shown += printable ? c : '_';
    }
    while (!shown.empty() && shown.back() == '_') {
      shown.pop_back();
    }
    size_t start = 0;
    while (start < shown.size() && shown[start] == '_') {
      ++start;
    }
    if (start < shown.size()) {
      line += (line.empty() ? "" : " ") + shown.substr(start);
    }
  }
  return line;
}
