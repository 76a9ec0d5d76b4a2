// The driver's end of the voice socket: the journal of calls and the loop that
// serves every connection until release. The wire form and its decoder are
// library/voice_wire.h; the socket's place is voice_socket_path (library/host_posix.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "library/voice_wire.h"

class Speech;

// Connections served at once at most; more are refused as busy (kVoiceBusy). The
// driver's own limit is lower when its descriptors are fewer (voice_main.cc).
inline constexpr size_t kMaxConnections = 4096;

// What has come of a call the decoder has begun, for the journal: "speak, 5 bytes of
// its string".
std::string describe_unfinished(const VoiceCallDecoder& decoder);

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
std::string describe_call(const VoiceCallDecoder::Call& call, uint16_t reply);
// Bytes as a quoted string: printable ASCII as it is, '"' and '\\' escaped, every
// other byte as \xHH.
std::string journal_quote(std::string_view bytes);

enum class ReleaseOrder {
  kDrainThenReply,  // the speech is written out before release is answered (WAV)
  kReplyThenDrain,  // release is answered at once and the sound plays to its end
};

// A private driver (the one zsay starts for a WAV file or a journal) that no host has
// reached this many seconds after it started ends.
inline constexpr int kPrivateWaitSeconds = 10;

struct ServeSetup {
  int listen_fd = -1;       // bound (bind_voice_socket) and listening; closed by serve
  int lock_fd = -1;         // the name's lock; let go with the name
  std::string socket_path;  // the name, removed at release or at the end
  int signal_fd = -1;       // a signalfd, or -1
  ReleaseOrder order = ReleaseOrder::kReplyThenDrain;
  bool private_driver = false;  // ends when its last host has left
  size_t max_connections = kMaxConnections;
};

// Serves the socket. Refuses peers of another user. A speak, a rate or a pitch is
// answered once the speech queue has taken it: while the queue is full the
// connection's next calls wait, the others are served. Release gives the name up at
// once (so the next open starts a new driver) and ends the driver once no other host
// is connected; otherwise it ends when the last of them has left. A private driver
// also ends when its last host has left, or when none came within
// kPrivateWaitSeconds. Returns 0 after such an end, 1 after a signal; the speech may
// still be playing (the caller finishes it).
int serve(ServeSetup setup, Speech& speech, Journal& journal);
