// The POSIX host's voice driver interrupt: driver calls over a Unix-domain stream
// socket, one connection kept while the driver answers, the peer checked to be
// this same user.
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "library/host_posix.h"

namespace {

constexpr uint8_t kSpeak = 0x00;
constexpr uint8_t kSetPitch = 0x01;
constexpr uint8_t kSetRate = 0x02;
constexpr uint8_t kIdentify = 0x62;
constexpr uint8_t kRelease = 0x63;
constexpr size_t kVoiceRequestMax = 1024;  // function byte and a speak string with its '$'
constexpr int kVoiceReplySeconds = 10;     // a driver that never answers is gone

bool send_all(int socket_fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = ::send(socket_fd, bytes, count, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool receive_all(int socket_fd, uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = ::recv(socket_fd, bytes, count, 0);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// True while the connection is open: the driver sends nothing unasked, so anything
// readable (its end of the stream included) means it went away.
bool still_connected(int socket_fd) {
  pollfd request{socket_fd, POLLIN, 0};
  const int ready = ::poll(&request, 1, 0);
  return ready == 0;
}

}  // namespace

void PosixHost::set_voice_socket_name(const char* name) {
  voice_disconnect();
  size_t i = 0;
  for (; name[i] != '\0' && i + 1 < voice_name_.size(); ++i) {
    voice_name_[i] = name[i];
  }
  voice_name_[i] = '\0';
}

// Connects to the driver's socket, "zedera-voice-" and the user id in the abstract
// namespace, and keeps the connection only when the listener is this same user.
bool PosixHost::voice_connect() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  size_t length = 1;  // sun_path[0] stays 0: the abstract namespace
  if (voice_name_[0] != '\0') {
    for (const char* p = voice_name_.data(); *p != '\0'; ++p) {
      address.sun_path[length++] = *p;
    }
  } else {
    constexpr char kPrefix[] = "zedera-voice-";
    for (const char* p = kPrefix; *p != '\0'; ++p) {
      address.sun_path[length++] = *p;
    }
    std::array<char, 12> digits{};
    size_t count = 0;
    for (uid_t uid = ::getuid(); count == 0 || uid != 0; uid /= 10) {
      digits[count++] = static_cast<char>('0' + uid % 10);
    }
    while (count > 0) {
      address.sun_path[length++] = digits[--count];
    }
  }
  const auto address_length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
  int connected = -1;
  do {
    connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), address_length);
  } while (connected != 0 && errno == EINTR);
  ucred peer{};
  socklen_t peer_length = sizeof peer;
  const bool same_user =
      connected == 0 &&
      ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peer_length) == 0 &&
      peer_length == sizeof peer && peer.uid == ::getuid();
  if (!same_user) {
    ::close(fd);
    return false;
  }
  timeval reply_wait{kVoiceReplySeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &reply_wait, sizeof reply_wait);
  voice_socket_ = fd;
  return true;
}

void PosixHost::voice_disconnect() {
  if (voice_socket_ >= 0) {
    ::close(voice_socket_);
    voice_socket_ = -1;
  }
}

bool PosixHost::voice_vector_set() {
  if (voice_socket_ >= 0 && still_connected(voice_socket_)) {
    return true;
  }
  voice_disconnect();
  return voice_connect();
}

// One driver call: the function byte, for speak the string with its '$', for pitch
// and rate the 16-bit value; then the driver's 16-bit answer into AX.
bool PosixHost::voice_call(IntRegs* regs) {
  std::array<uint8_t, kVoiceRequestMax> request{};
  size_t length = 0;
  const auto function = static_cast<uint8_t>(regs->ax >> 8);
  request[length++] = function;
  switch (function) {
    case kSpeak: {
      if (regs->ds_bx == nullptr) {
        return false;
      }
      size_t i = 0;
      while (regs->ds_bx[i] != '$') {
        if (length + 1 >= request.size()) {
          return false;  // too long for one request: the driver never sees it
        }
        request[length++] = regs->ds_bx[i++];
      }
      request[length++] = '$';
      break;
    }
    case kSetPitch:
    case kSetRate:
      request[length++] = static_cast<uint8_t>(regs->cx);
      request[length++] = static_cast<uint8_t>(regs->cx >> 8);
      break;
    case kIdentify:
    case kRelease:
      break;
    default:
      return false;
  }
  if (!voice_vector_set()) {
    return false;
  }
  std::array<uint8_t, 2> reply{};
  if (!send_all(voice_socket_, request.data(), length) ||
      !receive_all(voice_socket_, reply.data(), reply.size())) {
    voice_disconnect();
    return false;
  }
  regs->ax = static_cast<uint16_t>(reply[0] | (reply[1] << 8));
  return true;
}
