// The voice socket served with poll(): any number of connections, each with its own
// reader, so a slow or vanished peer never holds up the others.
#include "tools/voice/server.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include "tools/voice/speech.h"

// Taking the user id into the name gives each user a separate one: uid 1000 yields
// "zedera-voice-1000".
std::string voice_socket_name(uid_t uid) { return "zedera-voice-" + std::to_string(uid); }

// On success the caller owns the returned descriptor; on failure nothing stays open. The socket is
// not yet listening, so the name can be claimed first and start_listening called later.
int bind_voice_socket(const std::string& name, std::string* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // One byte of sun_path goes to the leading zero. With Linux's 108-byte sun_path, a name may have
  // at most 107 bytes.
  if (name.size() + 1 > sizeof address.sun_path) {
    *error = "socket name too long";
    return -1;
  }
  std::memcpy(address.sun_path + 1, name.data(), name.size());  // sun_path[0] 0: abstract
  // The exact length matters: an abstract name is every byte the length covers, so passing sizeof
  // address would make the trailing zeros part of the name. For a 17-byte name it is 2 + 1 + 17 =
  // 20.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  // accept_peers relies on SOCK_NONBLOCK, because it accepts until the call fails instead of
  // waiting for another peer.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("cannot make a socket: ") + std::strerror(errno);
    return -1;
  }
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    *error = errno == EADDRINUSE
                 ? "another voice driver already listens on @" + name
                 : std::string("cannot bind @") + name + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

bool start_listening(int fd, std::string* error) {
  if (::listen(fd, 16) != 0) {
    *error = std::string("cannot listen: ") + std::strerror(errno);
    return false;
  }
  return true;
}

uint16_t reply_word(const Call& call) { return call.function == kIdentify ? kIdentification : 0; }

// A state machine fed one byte at a time. State lives in the members between calls, so a call may
// be split anywhere across reads, and one buffer may complete several calls. When on_call returns
// false, the remaining bytes of this buffer are dropped.
bool CallReader::feed(const uint8_t* bytes, size_t count,
                      const std::function<bool(const Call&)>& on_call) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    bool complete = false;
    switch (state_) {
      case State::kFunction:
        call_ = Call{};
        call_.function = b;
        speak_bytes_ = 0;
        if (b == kSpeak) {
          state_ = State::kSpeakText;
        } else if (b == kSetPitch || b == kSetRate) {
          state_ = State::kValueLow;
        } else {
          complete = true;
        }
        break;
      case State::kSpeakText:
        // The '$' is tested before the limit, so an over-long string still ends at its terminator
        // and the next byte starts a new call. Exactly 4096 bytes plus '$' is kept whole; the
        // 4097th byte before the '$' sets cut.
        if (b == '$') {
          call_.text += '$';
          complete = true;
        } else if (speak_bytes_ < kSpeakLimit) {
          call_.text += static_cast<char>(b);
          ++speak_bytes_;
        } else {
          call_.cut = true;
          ++speak_bytes_;
        }
        break;
      case State::kValueLow:
        call_.value = b;
        state_ = State::kValueHigh;
        break;
      case State::kValueHigh:
        // Values arrive low byte first: 0x2C then 0x01 gives 0x012C, which is 300.
        call_.value = static_cast<uint16_t>(call_.value | (b << 8));
        complete = true;
        break;
    }
    if (complete) {
      // Reset before the callback, so that the reader stands between calls even when on_call stops
      // the reading.
      state_ = State::kFunction;
      if (!on_call(call_)) {
        return false;
      }
    }
  }
  return true;
}

// The speak count includes bytes dropped beyond the limit, so it can exceed the length of the kept
// text.
std::string CallReader::unfinished() const {
  switch (state_) {
    case State::kSpeakText:
      return "speak, " + std::to_string(speak_bytes_) + " bytes of its string";
    case State::kValueLow:
      return call_.function == kSetPitch ? "set pitch, no byte of its value"
                                         : "set rate, no byte of its value";
    case State::kValueHigh:
      return call_.function == kSetPitch ? "set pitch, 1 byte of its value"
                                         : "set rate, 1 byte of its value";
    case State::kFunction:
      break;
  }
  return "nothing";
}

void Journal::line(const std::string& text) {
  // Held over the text, the newline and the flush, so lines from two threads cannot mix. note()
  // goes through here too and must not take the lock itself, as the mutex is not recursive.
  std::lock_guard<std::mutex> lock(mutex_);
  if (out_ == nullptr) {
    return;
  }
  std::fputs(text.c_str(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

std::string journal_quote(std::string_view bytes) {
  std::string out = "\"";
  for (const char ch : bytes) {
    // A plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
    // index kHex out of bounds.
    const auto b = static_cast<unsigned char>(ch);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += ch;
    } else if (b >= 0x20 && b < 0x7F) {
      out += ch;
    } else {
      // Control bytes are escaped as well, so a newline in a speak string becomes \x0A and the
      // call stays on one journal line.
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out + "\"";
}

namespace {

std::string hex_word(uint16_t value) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "0x%04X", value);
  return text.data();
}

}  // namespace

std::string describe_call(const Call& call, uint16_t reply) {
  std::string text;
  switch (call.function) {
    case kSpeak:
      text = "speak " + journal_quote(call.text);
      break;
    case kSetPitch:
      text = "set pitch " + std::to_string(call.value);
      break;
    case kSetRate:
      text = "set rate " + std::to_string(call.value);
      break;
    case kIdentify:
      text = "identify";
      break;
    case kRelease:
      text = "release";
      break;
    default:
      // Function codes are one byte, so the two leading zero digits are cut out: 0x007F becomes
      // 0x7F.
      text = "function " + hex_word(call.function).replace(2, 2, "");
      break;
  }
  text += " -> " + hex_word(reply);
  if (call.cut) {
    text += " (string cut at " + std::to_string(kSpeakLimit) + " bytes)";
  }
  return text;
}

namespace {

// Holds a descriptor without closing it on destruction, so the vector can move entries freely;
// serve does the closing.
struct Connection {
  int fd = -1;
  pid_t pid = 0;
  CallReader reader;
  // Marks the entry for removal at the end of the round. Erasing it at once would shift the
  // indexes that pair connections with their poll entries.
  bool closing = false;
};

std::string peer_name(pid_t pid, uid_t uid) {
  return "peer pid " + std::to_string(pid) + " uid " + std::to_string(uid);
}

// The answer goes out whole or the connection is given up: a peer that does not read
// its answers has left the protocol.
bool send_reply(int fd, uint16_t reply) {
  // Low byte first, like the values read: 0x5644 is sent as 0x44, 0x56.
  const std::array<uint8_t, 2> bytes = {static_cast<uint8_t>(reply),
                                        static_cast<uint8_t>(reply >> 8)};
  ssize_t n = -1;
  do {
    // MSG_NOSIGNAL turns writing to a vanished peer into an error instead of a SIGPIPE that could
    // end the driver; MSG_DONTWAIT keeps a full socket buffer from stalling the loop.
    n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(bytes.size());
}

// Empties the queue of waiting peers in one go. A refused peer is closed without an answer, and
// the loop goes on to the next one.
void accept_peers(int listen_fd, std::vector<Connection>& connections, Journal& journal) {
  for (;;) {
    const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      return;  // EAGAIN: no one else is waiting (other errors: try again on the next poll)
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer) {
      journal.note("refused a peer whose user is unknown");
      ::close(fd);
      continue;
    }
    if (peer.uid != ::getuid()) {
      journal.note("refused " + peer_name(peer.pid, peer.uid) + ": another user");
      ::close(fd);
      continue;
    }
    if (connections.size() >= kMaxConnections) {
      journal.note("refused " + peer_name(peer.pid, peer.uid) + ": too many connections");
      ::close(fd);
      continue;
    }
    journal.note(peer_name(peer.pid, peer.uid) + " connected");
    Connection connection;
    connection.fd = fd;
    connection.pid = peer.pid;
    connections.push_back(std::move(connection));
  }
}

}  // namespace

// Each round polls, handles a signal first, then accepts peers, reads the connections that are
// ready and finally removes the closed ones. result stays -1 while serving; setting it ends the
// loop.
int serve(int listen_fd, int signal_fd, Speech& speech, Journal& journal, ReleaseOrder order) {
  std::vector<Connection> connections;
  std::vector<pollfd> polled;
  int result = -1;
  while (result < 0) {
    polled.clear();
    // The order is fixed: slot 0 listens, slot 1 is the signal, and connection i sits in slot i +
    // 2. poll ignores a negative descriptor, so a signal_fd of -1 never fires.
    polled.push_back(pollfd{listen_fd, POLLIN, 0});
    polled.push_back(pollfd{signal_fd, POLLIN, 0});
    for (const Connection& connection : connections) {
      polled.push_back(pollfd{connection.fd, POLLIN, 0});
    }
    if (::poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      journal.note(std::string("poll failed: ") + std::strerror(errno));
      result = 1;
      break;
    }
    if (polled[1].revents != 0) {
      signalfd_siginfo info{};
      const ssize_t n = ::read(signal_fd, &info, sizeof info);
      journal.note("signal " + std::to_string(n == sizeof info ? info.ssi_signo : 0u) +
                   ": the driver ends");
      result = 1;
      break;
    }
    // Only the connections that were polled; new ones are read on the next round.
    const size_t polled_connections = connections.size();
    if (polled[0].revents != 0) {
      accept_peers(listen_fd, connections, journal);
    }
    for (size_t i = 0; i < polled_connections && result < 0; ++i) {
      Connection& connection = connections[i];
      const short events = polled[i + 2].revents;
      // revents can also report a hang-up or an error that was not asked for; recv below then
      // returns the remaining bytes, the end or the error.
      if (events == 0) {
        continue;
      }
      std::array<uint8_t, 4096> buffer{};
      // One read per connection and round, so a busy peer gets at most 4096 bytes before the
      // others have their turn. poll reports what is left next time.
      const ssize_t n = ::recv(connection.fd, buffer.data(), buffer.size(), 0);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        continue;
      }
      if (n <= 0) {
        if (connection.reader.mid_call()) {
          journal.note("peer pid " + std::to_string(connection.pid) +
                       " left in the middle of a call (" + connection.reader.unfinished() +
                       "): the call is dropped");
        } else {
          journal.note("peer pid " + std::to_string(connection.pid) + " left");
        }
        connection.closing = true;
        continue;
      }
      // feed's result can be ignored: wherever the callback returns false, it has already set
      // result or closing.
      connection.reader.feed(buffer.data(), static_cast<size_t>(n), [&](const Call& call) {
        const uint16_t reply = reply_word(call);
        switch (call.function) {
          case kSpeak:
            if (!speech.speak(call.text)) {
              journal.note("the speech queue is full: a speak string is dropped");
            }
            break;
          case kSetPitch:
            speech.set_pitch(call.value);
            break;
          case kSetRate:
            speech.set_rate(call.value);
            break;
          case kRelease:
            // The name goes at once, so the next open starts a new driver.
            ::close(listen_fd);
            // Keeps the close after the loop from closing this descriptor number a second time.
            listen_fd = -1;
            if (order == ReleaseOrder::kDrainThenReply) {
              speech.finish(true);
            }
            send_reply(connection.fd, reply);
            journal.line(describe_call(call, reply));
            if (order == ReleaseOrder::kReplyThenDrain) {
              speech.finish(true);
            }
            // Ends both loops: connections later in this round are not read any more.
            result = 0;
            return false;
          default:
            break;
        }
        if (!send_reply(connection.fd, reply)) {
          journal.line(describe_call(call, reply));
          journal.note("peer pid " + std::to_string(connection.pid) +
                       " does not take its answers: connection closed");
          connection.closing = true;
          return false;
        }
        journal.line(describe_call(call, reply));
        return true;
      });
    }
    // Runs backwards, since an erase moves only the entries behind it, which have been visited
    // already.
    for (size_t i = connections.size(); i-- > 0;) {
      if (connections[i].closing) {
        ::close(connections[i].fd);
        connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  if (listen_fd >= 0) {
    ::close(listen_fd);
  }
  // After release, finish has already run inside the callback, so it is skipped here. A failed
  // poll takes this path as well.
  if (result != 0) {
    // Ended by a signal: a file gets the speech already queued, a loudspeaker stops.
    speech.finish(order == ReleaseOrder::kDrainThenReply);
  }
  for (const Connection& connection : connections) {
    ::close(connection.fd);
  }
  journal.note("the voice driver ends");
  return result;
}
