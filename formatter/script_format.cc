// The whole text: line ends, blank lines and the depth carried from line to line.
#include "formatter/script_format.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace formatter {
namespace {

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kLineEnd[] = {kCr, kLf};

// Where taviq stops reading: the first Ctrl-Z, else the end of the text.
size_t read_end(std::span<const uint8_t> text) {
  const void* stop = text.empty() ? nullptr : std::memchr(text.data(), kCtrlZ, text.size());
  return stop == nullptr ? text.size()
                         : static_cast<size_t>(static_cast<const uint8_t*>(stop) - text.data());
}

// Up to `end` (a Ctrl-Z ends what taviq reads).
bool has_lone_lf(std::span<const uint8_t> text, size_t end) {
  for (size_t i = 0; i < end;) {
    const void* lf = std::memchr(text.data() + i, kLf, end - i);
    if (lf == nullptr) return false;
    i = static_cast<size_t>(static_cast<const uint8_t*>(lf) - text.data());
    if (i == 0 || text[i - 1] != kCr) return true;
    ++i;
  }
  return false;
}

// The end of the line that starts at `at`, at `stop` at the latest. Where every LF
// follows a CR, only a CR ends a line before it.
size_t line_end(std::span<const uint8_t> text, size_t at, size_t stop, bool lone_lf) {
  if (!lone_lf) {
    const void* cr = std::memchr(text.data() + at, kCr, stop - at);
    return cr == nullptr ? stop
                         : static_cast<size_t>(static_cast<const uint8_t*>(cr) - text.data());
  }
  size_t end = at;
  while (end < stop && text[end] != kCr && text[end] != kLf) ++end;
  return end;
}

// Gathers the output into large blocks for the sink; what does not fit a block
// goes to it as it stands.
class BlockWriter {
 public:
  BlockWriter(FormatSink& sink, std::span<uint8_t> block) : sink_(sink), block_(block) {}
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;
  ~BlockWriter() { flush(); }
  void put(std::span<const uint8_t> bytes) {
    if (bytes.size() > block_.size() - fill_) flush();
    if (bytes.size() > block_.size()) {
      sink_.put(bytes);
      return;
    }
    std::copy(bytes.begin(), bytes.end(), block_.data() + fill_);
    fill_ += bytes.size();
  }
  // A line and its CR LF.
  void put_line(std::span<const uint8_t> bytes) {
    if (bytes.size() + 2 > block_.size() - fill_) {
      put(bytes);
      put(kLineEnd);
      return;
    }
    std::copy(bytes.begin(), bytes.end(), block_.data() + fill_);
    fill_ += bytes.size();
    block_[fill_++] = kCr;
    block_[fill_++] = kLf;
  }
  // Room for a line of kMaxLineChars and its CR LF, flushing first if there is not.
  uint8_t* room_for_line() {
    if (block_.size() - fill_ < kMaxLineChars + 2u) flush();
    return block_.data() + fill_;
  }
  // The line of `length` put at room_for_line() is kept, with its CR LF.
  void keep_line(uint16_t length) {
    fill_ += length;
    block_[fill_++] = kCr;
    block_[fill_++] = kLf;
  }
  void flush() {
    if (fill_ > 0) sink_.put(std::span<const uint8_t>(block_.data(), fill_));
    fill_ = 0;
  }

 private:
  FormatSink& sink_;
  std::span<uint8_t> block_;
  size_t fill_ = 0;
};

}  // namespace

void format_script(std::span<const uint8_t> text, const FormatOptions& options, FormatSink& sink,
                   ScriptReport* report) {
  *report = ScriptReport{};
  const size_t stop = read_end(text);
  report->lf_converted = has_lone_lf(text, stop);
  static std::array<uint8_t, 65536> block;
  BlockWriter out(sink, block);
  uint16_t depth = 0;
  bool after_blank = false;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = line_end(text, at, stop, report->lf_converted);
    if (end == stop && stop < text.size()) {  // the Ctrl-Z: the rest as it stands
      out.put(text.subspan(at));
      return;
    }
    const std::span<const uint8_t> raw = text.subspan(at, end - at);
    size_t next = end;
    if (next < text.size()) {
      next += text[next] == kCr && next + 1 < text.size() && text[next + 1] == kLf ? 2 : 1;
    }
    at = next;
    ++report->lines;
    // The line is laid out where it goes in the block, and kept there or not.
    uint16_t length = 0;
    const LineOutcome outcome = format_line_to(raw, options, &depth, out.room_for_line(), &length);
    if (outcome != LineOutcome::kFormatted) {
      ++report->kept;
      sink.kept(report->lines, outcome);
      out.put_line(raw);
      after_blank = false;
      continue;
    }
    const bool blank = length == 0;
    if (blank && after_blank) continue;
    after_blank = blank;
    out.keep_line(length);
  }
}

}  // namespace formatter
