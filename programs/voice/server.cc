// The voice socket served with poll(): any number of connections, each with its own
// decoder and input, so a slow, waiting or vanished peer never holds up the others.
#include "programs/voice/server.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "library/host_posix.h"
#include "programs/voice/speech.h"

std::string describe_unfinished(const VoiceCallDecoder& decoder) {
  if (!decoder.mid_call()) {
    return "nothing";
  }
  const size_t received = decoder.payload_received();
  if (decoder.function() == static_cast<uint8_t>(VoiceFunction::SPEAK)) {
    return "speak, " + std::to_string(received) + " bytes of its string";
  }
  const VoiceFunctionFacts* facts = voice_function_facts(decoder.function());
  return std::string(facts != nullptr ? facts->name : "a call") + ", " +
         (received == 0 ? "no byte" : "1 byte") + " of its value";
}

void Journal::line(const std::string& text) {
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
    const auto b = static_cast<unsigned char>(ch);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += ch;
    } else if (b >= 0x20 && b < 0x7F) {
      out += ch;
    } else {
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

std::string describe_call(const VoiceCallDecoder::Call& call, uint16_t reply) {
  const VoiceFunctionFacts* facts = voice_function_facts(call.function);
  std::string text;
  if (facts == nullptr) {
    text = "function " + hex_word(call.function).replace(2, 2, "");
  } else if (facts->payload == VoicePayload::kDollarText) {
    text = std::string(facts->name) + " " +
           journal_quote(
               std::string_view(reinterpret_cast<const char*>(call.text.data()), call.text.size()));
  } else if (facts->payload == VoicePayload::kWord) {
    text = std::string(facts->name) + " " + std::to_string(call.value);
  } else {
    text = facts->name;
  }
  text += " -> " + hex_word(reply);
  if (call.cut) {
    text += " (string cut at " + std::to_string(VoiceCallDecoder::kTextLimit) + " bytes)";
  }
  return text;
}

namespace {

struct Connection {
  int fd = -1;
  pid_t pid = 0;
  VoiceCallDecoder decoder;
  std::array<uint8_t, 4096> input{};  // received and not yet decoded
  size_t input_at = 0;
  size_t input_end = 0;
  bool parked = false;       // the decoder holds a call the queue had no room for
  bool answer_held = false;  // an answer the peer's socket had no room for yet
  uint16_t held_answer = 0;
  bool closing = false;
};

std::string peer_name(pid_t pid, uid_t uid) {
  return "peer pid " + std::to_string(pid) + " uid " + std::to_string(uid);
}

enum class Sent { kWhole, kNoRoom, kFailed };

// An answer goes out whole, or waits while the peer's socket is full (a peer that
// sends calls without reading their answers), or the connection is given up.
Sent send_answer(int fd, uint16_t answer) {
  const std::array<uint8_t, kVoiceReplySize> bytes = encode_voice_word(answer);
  ssize_t n = -1;
  do {
    n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(bytes.size())) {
    return Sent::kWhole;
  }
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Sent::kNoRoom : Sent::kFailed;
}

class Server {
 public:
  Server(ServeSetup setup, Speech& speech, Journal& journal)
      : setup_(std::move(setup)), speech_(speech), journal_(journal) {}
  int run();

 private:
  void accept_peers();
  void serve_buffered(Connection& connection);
  bool deliver(Connection& connection);
  void receive(Connection& connection);
  bool answer(Connection& connection, uint16_t word);
  void give_up_name();
  size_t open_connections() const;

  ServeSetup setup_;
  Speech& speech_;
  Journal& journal_;
  std::vector<std::unique_ptr<Connection>> connections_;
  bool released_ = false;
  bool ever_connected_ = false;
  int result_ = -1;
};

void Server::accept_peers() {
  for (;;) {
    const int fd = ::accept4(setup_.listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      return;  // EAGAIN: no one else is waiting (other errors: try again on the next poll)
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer) {
      journal_.note("refused a peer whose user is unknown");
      ::close(fd);
      continue;
    }
    if (peer.uid != ::getuid()) {
      journal_.note("refused " + peer_name(peer.pid, peer.uid) + ": another user");
      ::close(fd);
      continue;
    }
    if (connections_.size() >= setup_.max_connections) {
      // Told so, not just closed: the host waits its turn or says the driver is busy.
      const Sent sent = send_answer(fd, kVoiceBusy);
      journal_.note("refused " + peer_name(peer.pid, peer.uid) + ": busy with " +
                    std::to_string(connections_.size()) + " connections, the most it serves" +
                    (sent == Sent::kWhole ? "" : " (not told)"));
      ::close(fd);
      continue;
    }
    journal_.note(peer_name(peer.pid, peer.uid) + " connected");
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->pid = peer.pid;
    connections_.push_back(std::move(connection));
    ever_connected_ = true;
  }
}

size_t Server::open_connections() const {
  size_t count = 0;
  for (const auto& connection : connections_) {
    count += connection->closing ? 0 : 1;
  }
  return count;
}

// The name goes at once, so that the next open starts a new driver.
void Server::give_up_name() {
  if (setup_.listen_fd >= 0) {
    ::close(setup_.listen_fd);
    setup_.listen_fd = -1;
    unbind_voice_socket(setup_.socket_path.c_str(), setup_.lock_fd);
    setup_.lock_fd = -1;
  }
}

// Carries out the decoder's complete call and answers it; false when the queue had no
// room (the call stays parked) or the connection ended.
bool Server::deliver(Connection& connection) {
  const VoiceCallDecoder::Call call = connection.decoder.call();
  const uint16_t reply = voice_reply_word(call.function);
  bool taken = true;
  switch (static_cast<VoiceFunction>(call.function)) {
    case VoiceFunction::SPEAK:
      taken = speech_.speak(
          std::string_view(reinterpret_cast<const char*>(call.text.data()), call.text.size()));
      break;
    case VoiceFunction::SET_PITCH:
      taken = speech_.set_pitch(call.value);
      break;
    case VoiceFunction::SET_RATE:
      taken = speech_.set_rate(call.value);
      break;
    case VoiceFunction::RELEASE: {
      give_up_name();
      released_ = true;
      const size_t others = open_connections() - 1;
      if (others > 0) {
        journal_.note("release with " + std::to_string(others) +
                      " other hosts connected: the driver ends when they have left");
      } else {
        if (setup_.order == ReleaseOrder::kDrainThenReply) {
          speech_.finish(true);
        }
        result_ = 0;
      }
      break;
    }
    case VoiceFunction::IDENTIFY:
      break;
  }
  if (!taken) {
    connection.parked = true;
    return false;
  }
  connection.parked = false;
  journal_.line(describe_call(call, reply));
  return answer(connection, reply) && result_ < 0;
}

// Sends the answer, or holds it until the peer's socket has room; false while it is
// held or when the connection ended.
bool Server::answer(Connection& connection, uint16_t word) {
  switch (send_answer(connection.fd, word)) {
    case Sent::kWhole:
      connection.answer_held = false;
      return true;
    case Sent::kNoRoom:
      connection.answer_held = true;
      connection.held_answer = word;
      return false;
    case Sent::kFailed:
      break;
  }
  journal_.note("peer pid " + std::to_string(connection.pid) +
                " does not take its answers: connection closed");
  connection.closing = true;
  return false;
}

// Serves the calls already received, up to the first the queue has no room for.
void Server::serve_buffered(Connection& connection) {
  if (connection.closing ||
      (connection.answer_held && !answer(connection, connection.held_answer)) ||
      (connection.parked && !deliver(connection))) {
    return;
  }
  while (!connection.closing && result_ < 0 && connection.input_at < connection.input_end) {
    connection.input_at += connection.decoder.take(std::span<const uint8_t>(
        connection.input.data() + connection.input_at, connection.input_end - connection.input_at));
    if (connection.decoder.complete() && !deliver(connection)) {
      return;
    }
  }
}

void Server::receive(Connection& connection) {
  const ssize_t n = ::recv(connection.fd, connection.input.data(), connection.input.size(), 0);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
    return;
  }
  if (n <= 0) {
    if (connection.decoder.mid_call()) {
      journal_.note("peer pid " + std::to_string(connection.pid) +
                    " left in the middle of a call (" + describe_unfinished(connection.decoder) +
                    "): the call is dropped");
    } else {
      journal_.note("peer pid " + std::to_string(connection.pid) + " left");
    }
    connection.closing = true;
    return;
  }
  connection.input_at = 0;
  connection.input_end = static_cast<size_t>(n);
}

int Server::run() {
  const auto started = std::chrono::steady_clock::now();
  std::vector<pollfd> polled;
  std::vector<Connection*> polled_connections;
  while (result_ < 0) {
    for (size_t i = 0; i < connections_.size() && result_ < 0; ++i) {
      serve_buffered(*connections_[i]);
    }
    for (size_t i = connections_.size(); i-- > 0;) {
      if (connections_[i]->closing) {
        ::close(connections_[i]->fd);
        connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    if (result_ >= 0) {
      break;
    }
    if (connections_.empty() && released_) {
      journal_.note("the last host has left after release");
      result_ = 0;
      break;
    }
    if (connections_.empty() && setup_.private_driver && ever_connected_) {
      journal_.note("the last host of this private driver has left");
      result_ = 0;
      break;
    }
    int timeout_ms = -1;
    if (setup_.private_driver && !ever_connected_) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - started);
      timeout_ms =
          static_cast<int>(std::max<int64_t>(0, kPrivateWaitSeconds * 1000 - waited.count()));
      if (timeout_ms == 0) {
        journal_.note("no host came to this private driver: it ends");
        result_ = 0;
        break;
      }
    }
    polled.clear();
    polled_connections.clear();
    polled.push_back(pollfd{setup_.signal_fd, POLLIN, 0});
    polled.push_back(pollfd{speech_.room_fd(), POLLIN, 0});
    polled.push_back(pollfd{setup_.listen_fd, POLLIN, 0});
    for (const auto& connection : connections_) {
      // A connection waits while its call is parked or its bytes are not all served;
      // one whose answer is held waits for room to send it.
      if (connection->answer_held) {
        polled.push_back(pollfd{connection->fd, POLLOUT, 0});
        polled_connections.push_back(connection.get());
      } else if (!connection->parked && connection->input_at >= connection->input_end) {
        polled.push_back(pollfd{connection->fd, POLLIN, 0});
        polled_connections.push_back(connection.get());
      }
    }
    if (::poll(polled.data(), polled.size(), timeout_ms) < 0) {
      if (errno == EINTR) {
        continue;
      }
      journal_.note(std::string("poll failed: ") + std::strerror(errno));
      result_ = 1;
      break;
    }
    if (polled[0].revents != 0) {
      signalfd_siginfo info{};
      const ssize_t n = ::read(setup_.signal_fd, &info, sizeof info);
      journal_.note("signal " + std::to_string(n == sizeof info ? info.ssi_signo : 0u) +
                    ": the driver ends");
      result_ = 1;
      break;
    }
    if (polled[1].revents != 0) {
      speech_.read_room();
    }
    // Only the connections that were polled; new ones are read on the next round.
    for (size_t i = 0; i < polled_connections.size(); ++i) {
      if (polled[i + 3].revents != 0 && !polled_connections[i]->answer_held) {
        receive(*polled_connections[i]);
      }
    }
    if (setup_.listen_fd >= 0 && polled[2].revents != 0) {
      accept_peers();
    }
  }
  give_up_name();
  if (result_ != 0) {
    // Ended by a signal: a file gets the speech already queued, a loudspeaker stops.
    speech_.finish(setup_.order == ReleaseOrder::kDrainThenReply);
  }
  for (const auto& connection : connections_) {
    ::close(connection->fd);
  }
  return result_;
}

}  // namespace

int serve(ServeSetup setup, Speech& speech, Journal& journal) {
  Server server(std::move(setup), speech, journal);
  return server.run();
}
