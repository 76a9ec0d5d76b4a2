// The whole text: line ends, blank lines and the depth carried from line to line.
#include "formatter/script_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace formatter {
namespace {

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kLineEnd[] = {kCr, kLf};

constexpr bool ends_line(uint8_t ch) { return ch == kCr || ch == kLf || ch == kCtrlZ; }

// The end of the line that starts at `at`: its first CR, LF or Ctrl-Z, else the end of
// the text; *plain is set to whether no other byte below 27 (a tab, a NUL) stands
// before it. Eight bytes at a time: a byte is below 27 where (b - 27) & ~b has its high
// bit, exactly so for the lowest such byte of a word.
//
// Ending a line at an LF too reads a text of CR LF ends as taviq does (each LF after a
// CR goes with it), and one with lone LF ends as the formatter reads it.
size_t line_end(std::span<const uint8_t> text, size_t at, bool* plain) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  const uint8_t* const bytes = text.data();
  const size_t size = text.size();
  *plain = true;
  size_t i = at;
  for (; i + 8 <= size; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + i, 8);
    const uint64_t low = (word - kOnes * 27) & ~word & kHighs;
    if (low == 0) continue;
    // From the lowest byte below 27 on, byte by byte.
    for (size_t k = i + static_cast<size_t>(std::countr_zero(low)) / 8; k < i + 8; ++k) {
      if (ends_line(bytes[k])) return k;
      if (bytes[k] < 27) *plain = false;
    }
  }
  for (; i < size; ++i) {
    if (ends_line(bytes[i])) return i;
    if (bytes[i] < 27) *plain = false;
  }
  return size;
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
  static std::array<uint8_t, 65536> block;
  BlockWriter out(sink, block);
  uint16_t depth = 0;
  bool after_blank = false;
  size_t at = 0;
  while (at < text.size()) {
    bool plain = true;
    const size_t end = line_end(text, at, &plain);
    if (end < text.size() && text[end] == kCtrlZ) {  // the rest as it stands: taviq stops
      out.put(text.subspan(at));
      return;
    }
    // An LF ending a line is a lone one: an LF after a CR went with the CR's line.
    if (end < text.size() && text[end] == kLf) report->lf_converted = true;
    const std::span<const uint8_t> raw = text.subspan(at, end - at);
    size_t next = end;
    if (next < text.size()) {
      next += text[next] == kCr && next + 1 < text.size() && text[next + 1] == kLf ? 2 : 1;
    }
    at = next;
    ++report->lines;
    // The line is laid out where it goes in the block, and kept there or not.
    uint16_t length = 0;
    const LineOutcome outcome =
        format_line_to(raw, options, &depth, out.room_for_line(), &length, plain);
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
