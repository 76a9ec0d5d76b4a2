// The test voice driver: a poll loop over the listening socket, its clients and a
// wake pipe. Each client's bytes are taken apart by its own call decoder.

#include "zedera/test_voice_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>

#include "library/host_posix.h"
#include "library/voice_wire.h"

namespace {

// Sends the whole buffer, since one send may take only part of it: count falls by what went out
// and bytes moves on until nothing is left. EINTR just repeats the send. MSG_NOSIGNAL turns a
// client that has hung up into a false result; without it SIGPIPE would end the test process.
bool write_exactly(int fd, const void* buffer, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    const ssize_t put = ::send(fd, bytes, count, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    count -= static_cast<size_t>(put);
  }
  return true;
}

// Control bytes, bytes of 0x80 and above and a backslash as \xNN, so each call is one line.
std::string shown(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Unsigned before the comparison and the format: where char is signed, 0x8D would be negative
    // and print with its sign extended. Here it becomes \x8d, and a carriage return \x0d.
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string TestVoiceServer::default_path() {
  VoiceSocketPath path{};
  return voice_socket_path(true, &path) == VoicePlace::kFound ? path.data() : "";
}

TestVoiceServer::TestVoiceServer(Options options) : options_(std::move(options)) {
  // Settled once here, so that binding and unbinding use the same name.
  if (options_.socket_path.empty()) options_.socket_path = default_path();
}

TestVoiceServer::~TestVoiceServer() { stop(); }

bool TestVoiceServer::listen() {
  const std::string& path = options_.socket_path;
  listener_ = bind_voice_socket(path.c_str(), &lock_);
  if (listener_ < 0 || ::listen(listener_, 16) != 0) {
    // The message is built before the close below, which could change errno.
    error_ = "cannot listen on " + path + ": " + std::strerror(errno);
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    return false;
  }
  if (::pipe2(wake_, O_CLOEXEC) != 0) {
    error_ = std::strerror(errno);
    return false;
  }
  return true;
}

// Runs on the serving thread while a test may read from its own, hence the mutex. The count grows
// even when record is false. calls_ keeps the raw text; only the journal line is escaped.
void TestVoiceServer::note(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++count_;
  if (options_.record) calls_.push_back(line);
  if (!options_.journal.empty()) append_journal(options_.journal, shown(line));
}

// Takes what the client sent and answers every complete request in it.
TestVoiceServer::Outcome TestVoiceServer::handle(Client& client) {
  uint8_t chunk[4096];
  ssize_t got = 0;
  do {
    got = ::recv(client.fd, chunk, sizeof chunk, 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return Outcome::GONE;
  std::span<const uint8_t> bytes(chunk, static_cast<size_t>(got));
  Outcome outcome = Outcome::KEEP;
  // One read may hold several requests or only part of one. Whole ones are answered in turn; an
  // unfinished one stays in this client's decoder, and the next read continues it. After a release
  // that ends the server, the remaining bytes are left unanswered.
  while (!bytes.empty() && outcome == Outcome::KEEP) {
    bytes = bytes.subspan(client.decoder->take(bytes));
    if (!client.decoder->complete()) break;
    const VoiceCallDecoder::Call call = client.decoder->call();
    const VoiceFunctionFacts* facts = voice_function_facts(call.function);
    std::string line;
    if (facts == nullptr) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x", call.function);
      line = std::string("unknown ") + hex;
    } else if (facts->payload == VoicePayload::kDollarText) {
      // Without its '$'.
      if (options_.record) line = "speak " + std::string(call.text.begin(), call.text.end() - 1);
    } else if (facts->payload == VoicePayload::kWord) {
      line = std::string(facts->function == VoiceFunction::SET_PITCH ? "pitch " : "rate ") +
             std::to_string(call.value);
    } else {
      line = facts->name;
    }
    uint16_t answer = voice_reply_word(call.function);
    if (call.function == static_cast<uint8_t>(VoiceFunction::IDENTIFY)) {
      answer = options_.identification;
    }
    if (call.function == static_cast<uint8_t>(VoiceFunction::RELEASE) && options_.end_on_release) {
      outcome = Outcome::END;
      close_listener();  // as a driver does: the name goes before the answer
    }
    // Noted before the reply goes out, so a client that has its answer will find the call already
    // in calls() and in the count.
    note(line);
    const std::array<uint8_t, kVoiceReplySize> reply = encode_voice_word(answer);
    if (!write_exactly(client.fd, reply.data(), reply.size())) return Outcome::GONE;
  }
  return outcome;
}

void TestVoiceServer::serve() {
  std::vector<Client> clients;
  bool running = true;
  while (running) {
    std::vector<pollfd> fds;
    // Slot 0 is the wake pipe, slot 1 the listener, and client i sits in slot i + 2; the loop
    // below relies on this order.
    fds.push_back({wake_[0], POLLIN, 0});
    fds.push_back({listener_, POLLIN, 0});
    for (const Client& client : clients) fds.push_back({client.fd, POLLIN, 0});
    // Poll counts in milliseconds: 20 seconds give 20000, and 0 gives -1, which waits without end.
    // The time starts afresh at each poll, so a new connection also extends it.
    const int timeout = options_.idle_seconds > 0 ? options_.idle_seconds * 1000 : -1;
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;  // idle for too long
    if (fds[0].revents) break;
    std::vector<Client> kept;
    for (size_t i = 2; i < fds.size(); ++i) {
      Client& client = clients[i - 2];
      Outcome outcome = Outcome::KEEP;
      // Once one client has ended the server, the others are no longer read; they are kept and
      // closed after the loop. A hang-up or error also goes to handle(), where recv reports it and
      // the client is dropped.
      if (running && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) outcome = handle(client);
      if (outcome == Outcome::END) running = false;
      if (outcome == Outcome::KEEP) {
        kept.push_back(std::move(client));
      } else {
        ::close(client.fd);
      }
    }
    clients = std::move(kept);
    // New clients join only after the loop above, which needs clients and fds to match. The
    // running check also keeps accept off a listener that a release has closed.
    if (running && (fds[1].revents & POLLIN)) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) clients.push_back(Client{fd, std::make_unique<VoiceCallDecoder>()});
    }
  }
  for (const Client& client : clients) ::close(client.fd);
  close_listener();
}

// Reached from a release, from the end of serve() and from stop(); the -1 left behind makes the
// later calls do nothing.
void TestVoiceServer::close_listener() {
  if (listener_ >= 0) {
    ::close(listener_);
    unbind_voice_socket(options_.socket_path.c_str(), lock_);
  }
  listener_ = -1;
  lock_ = -1;
}

bool TestVoiceServer::start() {
  // Listening starts on the caller's thread, so a failure is returned directly and, after success,
  // clients can connect even before the new thread reaches its first poll.
  if (!listen()) return false;
  thread_ = std::thread([this] { serve(); });
  return true;
}

void TestVoiceServer::stop() {
  if (thread_.joinable()) {
    const char byte = 0;
    // The byte stays in the pipe, so it is seen even if the thread is not yet waiting in poll.
    static_cast<void>(::write(wake_[1], &byte, 1));
    thread_.join();
  }
  // Closed only after the join, because the serving thread polls this pipe. Setting -1 lets stop()
  // run again, as it does when the destructor follows an explicit stop().
  for (int& fd : wake_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  close_listener();
}

std::vector<std::string> TestVoiceServer::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<std::string> TestVoiceServer::spoken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> texts;
  for (const std::string& call : calls_) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // "speak " is 6 characters long.
    if (call.rfind("speak ", 0) == 0) texts.push_back(call.substr(6));
  }
  return texts;
}

uint64_t TestVoiceServer::call_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

void TestVoiceServer::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
  count_ = 0;
}

void append_journal(const std::string& path, const std::string& line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  // Text and newline go out in a single write, so that O_APPEND keeps lines from several processes
  // whole.
  static_cast<void>(::write(fd, text.data(), text.size()));
  ::close(fd);
}

std::vector<std::string> read_journal(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
