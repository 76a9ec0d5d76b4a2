// The driver's end of the voice socket: the socket's name, the reader that takes
// calls apart from the byte stream of one connection, the journal of calls, and the
// loop that serves every connection until release.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

class Speech;

// Function bytes of the wire form, and the answer to identify.
inline constexpr uint8_t kSpeak = 0x00;
inline constexpr uint8_t kSetPitch = 0x01;
inline constexpr uint8_t kSetRate = 0x02;
inline constexpr uint8_t kIdentify = 0x62;
inline constexpr uint8_t kRelease = 0x63;
inline constexpr uint16_t kIdentification = 0x5644;
// A speak string is kept up to this many bytes before its '$'; the rest of it is
// read and dropped.
inline constexpr size_t kSpeakLimit = 4096;
// Connections served at once; more are refused.
inline constexpr size_t kMaxConnections = 64;

// "zedera-voice-" and the user id in decimal: the socket in the abstract namespace.
std::string voice_socket_name(uid_t uid);

// Takes the abstract socket of that name: the descriptor, or -1 with the reason in
// *error (another driver has the name, for example). Peers can connect only once
// start_listening has run, in the process that serves (the peer check reports it).
int bind_voice_socket(const std::string& name, std::string* error);
bool start_listening(int fd, std::string* error);

// One call as read from the stream.
struct Call {
  uint8_t function = 0;
  std::string text;    // speak: the string as received, its '$' included
  uint16_t value = 0;  // set pitch, set rate
  bool cut = false;    // speak: the string was longer than kSpeakLimit
};

// The answer word to a call: the identification for identify, 0 for everything else
// (an unknown function is taken as a call without payload and ignored).
uint16_t reply_word(const Call& call);

// Takes the calls of one connection apart, however the bytes arrive.
class CallReader {
 public:
  // Reads bytes and calls on_call for every call they complete, in order. on_call
  // returns false to stop reading (after release); feed then returns false too.
  bool feed(const uint8_t* bytes, size_t count, const std::function<bool(const Call&)>& on_call);
  // True while a call has begun and not ended.
  bool mid_call() const { return state_ != State::kFunction; }
  // What has come of the unfinished call, for the journal: "speak, 5 bytes".
  std::string unfinished() const;

 private:
  enum class State { kFunction, kSpeakText, kValueLow, kValueHigh };
  State state_ = State::kFunction;
  Call call_;
  size_t speak_bytes_ = 0;  // bytes of the speak string read, kept or not
};

// The journal: one line per call ("speak \"/HEHLOW$\" -> 0x0000") and a line starting
// with "# " for every other event. Lines are written whole and flushed at once; safe
// to use from both threads.
class Journal {
 public:
  explicit Journal(FILE* out = nullptr) : out_(out) {}
  void set(FILE* out) { out_ = out; }
  bool active() const { return out_ != nullptr; }
  void line(const std::string& text);
  void note(const std::string& text) { line("# " + text); }

 private:
  std::mutex mutex_;
  FILE* out_;
};

// The journal line of a call and its answer.
std::string describe_call(const Call& call, uint16_t reply);
// Bytes as a quoted string: printable ASCII as it is, '"' and '\\' escaped, every
// other byte as \xHH.
std::string journal_quote(std::string_view bytes);

enum class ReleaseOrder {
  kDrainThenReply,  // the speech is written out before release is answered (WAV)
  kReplyThenDrain,  // release is answered at once and the sound plays to its end
};

// Serves the listening socket until release or until signal_fd (a signalfd, or -1)
// becomes readable. Refuses peers of another user. Closes listen_fd. Returns 0 after
// release, 1 after a signal.
int serve(int listen_fd, int signal_fd, Speech& speech, Journal& journal, ReleaseOrder order);
