// JSON-RPC framing of the language server protocol: each message is a header block
// ("Content-Length: N" and optional other fields, each line ended by CR LF, then an
// empty line) followed by N bytes of JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lsp {

// Cuts frames out of a byte stream. Bytes are added as they arrive; take() gives
// each complete frame in order. A header block without a usable Content-Length, or
// with one above the limit, is a malformed frame: it is reported once and its
// bytes (and the body it announces, as far as known) are skipped, so one bad frame
// never ends the stream.
class FrameReader {
 public:
  static constexpr size_t kMaxBody = 64u << 20;  // a larger message is refused
  static constexpr size_t kMaxHeader = 8192;     // a header block longer than this is garbage

  enum class Result { None, Frame, Malformed };

  void add(std::string_view bytes) { buffer_.append(bytes); }
  // Frame: *body holds the message. Malformed: a frame was skipped. None: more
  // bytes are needed.
  [[nodiscard]] Result take(std::string* body);
  [[nodiscard]] bool empty() const { return buffer_.empty() && skip_ == 0; }

 private:
  std::string buffer_;
  size_t skip_ = 0;  // body bytes of a refused frame still to be dropped
};

// The frame that carries body.
[[nodiscard]] std::string frame(std::string_view body);

}  // namespace lsp
