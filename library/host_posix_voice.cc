// The POSIX host's voice driver interrupt: where the driver's socket is, driver calls
// over that Unix-domain stream socket with one connection kept while the driver
// answers, the peer checked to be this same user; and the driver's end of the name.
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "library/host_posix.h"
#include "library/voice_wire.h"

namespace {

constexpr size_t kVoiceRequestMax = 1024;  // function byte and a speak string with its '$'
// A driver answers identify at once; one that does not within this time is none.
// Speak, rate and pitch are answered once the driver's queue has room, and release
// once a WAV file is written out, so for them the wait has no limit.
constexpr int kIdentifyWaitMs = 10000;
// A driver that serves as many hosts as it can is asked again this often, this long.
constexpr int kBusyRetryMs = 20;
constexpr int kBusyWaitMs = 30000;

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

// How a wait for the driver's answer ended.
enum class Answer { kAnswered, kGone, kNoAnswer };

// Waits for the answer, at most timeout_ms (-1: as long as the driver takes). A
// signal that the program catches ends the wait at once, as no answer: that is how
// a program stops waiting for a driver that does not answer.
Answer receive_answer(int socket_fd, std::span<uint8_t> bytes, int timeout_ms) {
  size_t got = 0;
  while (got < bytes.size()) {
    pollfd request{socket_fd, POLLIN, 0};
    const int ready = ::poll(&request, 1, timeout_ms);
    if (ready < 0) {
      return errno == EINTR ? Answer::kNoAnswer : Answer::kGone;
    }
    if (ready == 0) {
      return Answer::kNoAnswer;
    }
    const ssize_t n = ::recv(socket_fd, bytes.data() + got, bytes.size() - got, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      continue;
    }
    if (n <= 0) {
      return Answer::kGone;
    }
    got += static_cast<size_t>(n);
  }
  return Answer::kAnswered;
}

// True while the connection is open: the driver sends nothing unasked but a busy
// refusal, so anything readable (its end of the stream included) means it went away
// or took no call on it.
bool still_connected(int socket_fd) {
  pollfd request{socket_fd, POLLIN, 0};
  const int ready = ::poll(&request, 1, 0);
  return ready == 0;
}

// The socket address of a path; false when the path does not fit.
bool address_of(const char* asciiz_path, sockaddr_un* address) {
  const size_t length = std::strlen(asciiz_path);
  if (length == 0 || length >= sizeof address->sun_path) {
    return false;
  }
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, asciiz_path, length + 1);
  return true;
}

// Copies text and the rest after it into path; false when it does not fit.
bool join(VoiceSocketPath* path, const char* first, const char* second) {
  const int written = std::snprintf(path->data(), path->size(), "%s%s", first, second);
  return written > 0 && static_cast<size_t>(written) < path->size();
}

// A folder (not a link) of this user with mode 0700.
bool private_folder(const char* asciiz_path) {
  struct stat info {};
  return ::lstat(asciiz_path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & 0777) == 0700;
}

// Opens and locks the lock file; -1 with errno EADDRINUSE when another driver holds
// it. A lock taken on a file that its holder removed before letting go is no lock: the
// name then holds a new file, which is tried instead.
int take_lock(const char* lock_path) {
  constexpr int kTries = 8;
  for (int i = 0; i < kTries; ++i) {
    const int lock = ::open(lock_path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) {
      return -1;
    }
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
      ::close(lock);
      errno = EADDRINUSE;  // another driver holds the name
      return -1;
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(lock, &held) == 0 && ::lstat(lock_path, &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      return lock;
    }
    ::close(lock);
  }
  errno = EADDRINUSE;
  return -1;
}

}  // namespace

VoicePlace voice_socket_path(bool make_folder, VoiceSocketPath* path, const char* home) {
  const char* chosen = std::getenv("ZEDERA_VOICE_SOCKET");
  if (chosen != nullptr && chosen[0] != '\0') {
    return join(path, chosen, "") ? VoicePlace::kFound : VoicePlace::kTooLong;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] != '\0' && private_folder(runtime)) {
    return join(path, runtime, "/zedera-voice.sock") ? VoicePlace::kFound : VoicePlace::kTooLong;
  }
  // The home folder of the user database, not $HOME: other users cannot make a folder
  // there before this user does, as they could under /tmp.
  std::array<char, 4096> record{};
  passwd entry{};
  passwd* found = nullptr;
  if (home == nullptr &&
      ::getpwuid_r(::getuid(), &entry, record.data(), record.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    home = found->pw_dir;
  }
  if (home == nullptr || home[0] == '\0') {
    return VoicePlace::kNoFolder;
  }
  VoiceSocketPath folder{};
  if (!join(&folder, home, "/.zedera-voice") || !join(path, folder.data(), "/socket")) {
    return VoicePlace::kTooLong;
  }
  if (make_folder && ::mkdir(folder.data(), 0700) != 0 && errno != EEXIST) {
    return VoicePlace::kNoFolder;
  }
  struct stat info {};
  if (::lstat(folder.data(), &info) != 0) {
    // Nothing is there yet: no driver listens, and the driver makes the folder.
    return make_folder ? VoicePlace::kNoFolder : VoicePlace::kFound;
  }
  return private_folder(folder.data()) ? VoicePlace::kFound : VoicePlace::kUnsafeFolder;
}

const char* voice_place_text(VoicePlace place) {
  switch (place) {
    case VoicePlace::kFound:
      return "found";
    case VoicePlace::kTooLong:
      return "the socket path is too long for a socket address";
    case VoicePlace::kUnsafeFolder:
      return "the socket's folder is not a folder of this user with mode 0700 (or is a link)";
    case VoicePlace::kNoFolder:
      return "the socket's folder could not be made";
  }
  return "unknown";
}

int connect_voice_socket(const char* asciiz_path) {
  sockaddr_un address{};
  if (!address_of(asciiz_path, &address)) {
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  int connected = -1;
  do {
    connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (connected != 0 && errno == EINTR);
  ucred peer{};
  socklen_t peer_length = sizeof peer;
  const bool same_user = connected == 0 &&
                         ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peer_length) == 0 &&
                         peer_length == sizeof peer && peer.uid == ::getuid();
  if (!same_user) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int bind_voice_socket(const char* asciiz_path, int* lock_fd) {
  sockaddr_un address{};
  std::array<char, kVoiceSocketPathSize + 8> lock_path{};
  if (!address_of(asciiz_path, &address) ||
      std::snprintf(lock_path.data(), lock_path.size(), "%s.lock", asciiz_path) <= 0) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int lock = take_lock(lock_path.data());
  if (lock < 0) {
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    const int saved = errno;
    ::close(lock);
    errno = saved;
    return -1;
  }
  // With the lock held, a socket file there is one a driver left when it died.
  struct stat info {};
  if (::lstat(asciiz_path, &info) == 0 && S_ISSOCK(info.st_mode)) {
    ::unlink(asciiz_path);
  }
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int saved = errno;
    ::close(fd);
    ::close(lock);
    errno = saved;
    return -1;
  }
  *lock_fd = lock;
  return fd;
}

void unbind_voice_socket(const char* asciiz_path, int lock_fd) {
  ::unlink(asciiz_path);
  if (lock_fd >= 0) {
    // Removed while it is held: a driver that opened it meanwhile finds it gone and
    // takes a new one (take_lock).
    std::array<char, kVoiceSocketPathSize + 8> lock_path{};
    if (std::snprintf(lock_path.data(), lock_path.size(), "%s.lock", asciiz_path) > 0) {
      ::unlink(lock_path.data());
    }
    ::close(lock_fd);
  }
}

void PosixHost::set_voice_socket_path(const char* asciiz_path) {
  voice_disconnect();
  if (!join(&voice_path_, asciiz_path, "")) {
    voice_path_[0] = '\0';
  }
}

// Connects to the driver's socket and keeps the connection when the listener is this
// same user.
bool PosixHost::voice_connect() {
  VoiceSocketPath path = voice_path_;
  if (path[0] == '\0' && voice_socket_path(false, &path) != VoicePlace::kFound) {
    return false;
  }
  const int fd = connect_voice_socket(path.data());
  if (fd < 0) {
    return false;
  }
  voice_socket_ = fd;
  return true;
}

void PosixHost::voice_disconnect() {
  if (voice_socket_ >= 0) {
    ::close(voice_socket_);
    voice_socket_ = -1;
  }
}

// A fresh look for the driver: also after a call it did not answer.
bool PosixHost::voice_vector_set() {
  voice_unanswered_ = false;
  if (voice_socket_ >= 0 && still_connected(voice_socket_)) {
    return true;
  }
  voice_disconnect();
  return voice_connect();
}

// One driver call: the request in the wire form, then the driver's 16-bit answer into
// AX. After a call the driver did not answer, every call is ignored at once until the
// vector is looked up again, so that closing the module never waits on such a
// driver. Once release is answered, the link to that driver is dropped: it is ending,
// and the next open must find none and start one.
bool PosixHost::voice_call(IntRegs* regs) {
  std::array<uint8_t, kVoiceRequestMax> request{};
  const size_t length =
      encode_voice_request(static_cast<uint8_t>(regs->ax >> 8), regs->cx, regs->ds_bx, request);
  if (length == 0 || voice_unanswered_) {
    return false;  // no such function, a speak string too long, or a driver that is silent
  }
  if (voice_socket_ < 0 || !still_connected(voice_socket_)) {
    voice_disconnect();
    if (!voice_connect()) {
      return false;
    }
  }
  const uint8_t function = request[0];
  std::array<uint8_t, kVoiceReplySize> reply{};
  // A busy driver took nothing: the call goes again on a new connection, every
  // kBusyRetryMs, until it is answered or kBusyWaitMs have passed.
  for (int waited = 0;; waited += kBusyRetryMs) {
    // A busy driver may have closed the connection before the request went out: its
    // word is still there to read.
    const bool sent = send_all(voice_socket_, request.data(), length);
    const bool identify = function == static_cast<uint8_t>(VoiceFunction::IDENTIFY);
    const Answer answer =
        receive_answer(voice_socket_, reply, identify || !sent ? kIdentifyWaitMs : -1);
    if (answer != Answer::kAnswered || (!sent && decode_voice_word(reply) != kVoiceBusy)) {
      voice_disconnect();
      voice_unanswered_ = answer == Answer::kNoAnswer;
      return false;
    }
    if (decode_voice_word(reply) != kVoiceBusy) {
      break;
    }
    voice_disconnect();
    if (waited >= kBusyWaitMs) {
      return false;
    }
    if (::poll(nullptr, 0, kBusyRetryMs) < 0) {
      voice_unanswered_ = true;  // a caught signal ends the wait, as for an answer
      return false;
    }
    if (!voice_connect()) {
      return false;
    }
  }
  regs->ax = decode_voice_word(reply);
  if (function == static_cast<uint8_t>(VoiceFunction::RELEASE)) {
    voice_disconnect();
  }
  return true;
}
