// The checker's line reader. Byte for byte the rules of taviq's reader, with one
// change: an LF with no CR beside it ends a line, so a file written with LF line ends
// reads line by line, and a file with CRs reads exactly as taviq reads it.
#include "checker/source_reader.h"

#include <cerrno>
#include <cstring>

namespace checker {

namespace {

constexpr uint8_t kTab = 9;
constexpr uint8_t kLf = 10;
constexpr uint8_t kCr = 13;
constexpr uint8_t kCtrlZ = 26;
constexpr uint16_t kTabStop = 8;

bool ends_a_run(uint8_t ch) { return ch == kCr || ch == kLf || ch == kCtrlZ; }

}  // namespace

long MemoryInput::read(std::span<uint8_t> into, std::string*) {
  const size_t count = std::min(into.size(), bytes_.size() - at_);
  if (count > 0) std::memcpy(into.data(), bytes_.data() + at_, count);
  at_ += count;
  return static_cast<long>(count);
}

long FileInput::read(std::span<uint8_t> into, std::string* error) {
  errno = 0;
  const size_t got = std::fread(into.data(), 1, into.size(), file_);
  if (got == 0 && std::ferror(file_)) {
    *error = std::strerror(errno != 0 ? errno : EIO);
    return -1;
  }
  return static_cast<long>(got);
}

bool SourceReader::fill() {
  if (block_at_ < block_size_) return true;
  if (input_done_) return false;
  const long got = input_.read(block_, &error_);
  if (got <= 0) {
    if (got < 0 && error_.empty()) error_ = "read error";
    input_done_ = true;
    return false;
  }
  block_size_ = static_cast<size_t>(got);
  block_at_ = 0;
  return true;
}

int SourceReader::peek() { return fill() ? block_[block_at_] : -1; }

// The file's next line into line_, its end into line_end_; false when the input
// failed or the line is too long.
bool SourceReader::read_line() {
  line_.clear();
  line_end_ = End::kText;
  for (;;) {
    if (!fill()) {
      text_ended_ = true;
      return error_.empty();
    }
    size_t run = block_at_;
    while (run < block_size_ && !ends_a_run(block_[run])) ++run;
    if (line_.size() + (run - block_at_) > kMaxLineBytes) {
      error_ = "line " + std::to_string(physical_ + 1ull) + " is longer than " +
               std::to_string(kMaxLineBytes) + " bytes: not a script";
      return false;
    }
    line_.insert(line_.end(), block_.begin() + static_cast<long>(block_at_),
                 block_.begin() + static_cast<long>(run));
    offset_ += run - block_at_;
    block_at_ = run;
    if (run == block_size_) continue;
    const uint8_t ch = block_[block_at_];
    if (ch == kCtrlZ) {  // never consumed: the text ends here
      text_ended_ = true;
      return true;
    }
    ++block_at_;
    ++offset_;
    if (ch == kCr) {
      if (peek() == kLf) {
        ++block_at_;
        ++offset_;
      }
      line_end_ = End::kCr;
      return error_.empty();
    }
    // An LF right before a CR is ignored, as taviq ignores every LF; alone it ends the
    // line. (One right after a CR went with the CR.)
    if (peek() == kCr) {
      line_.push_back(kLf);
      continue;
    }
    line_end_ = End::kLoneLf;
    return error_.empty();
  }
}

bool SourceReader::next(std::array<uint8_t, kReaderLineChars + 1>& text, ReaderLine* where) {
  if (!in_line_) {
    if (text_ended_ || !error_.empty()) return false;
    line_offset_ = offset_;
    if (!read_line()) return false;
    // Nothing before the text's end: no line (an empty file, the end after a line
    // end, Ctrl-Z at a line's start).
    if (line_.empty() && line_end_ == End::kText) return false;
    if (physical_ == UINT32_MAX) {
      error_ = "more than " + std::to_string(UINT32_MAX) + " lines";
      return false;
    }
    ++physical_;
    piece_at_ = 0;
  } else if (piece_at_ >= line_.size() && line_end_ == End::kText) {
    // A piece cut at 256 characters directly before the end leaves nothing more.
    return false;
  }
  *where = ReaderLine{};
  where->physical = physical_;
  where->line_offset = line_offset_;
  where->start = piece_at_;
  uint16_t stored = 0;
  in_line_ = false;
  const uint32_t size = static_cast<uint32_t>(line_.size());
  while (piece_at_ < size) {
    const uint8_t ch = line_[piece_at_++];
    if (ch == kLf) continue;  // the one before the line's CR
    if (ch == kTab) {
      do {
        text[stored++] = ' ';
      } while (stored % kTabStop != 0 && stored < kReaderLineChars);
    } else {
      text[stored++] = ch;
    }
    if (stored == kReaderLineChars) {
      // The rest of the file's line is a line of its own, as taviq reads it.
      where->cut = true;
      in_line_ = true;
      break;
    }
  }
  where->end = piece_at_;
  where->lone_lf = !where->cut && line_end_ == End::kLoneLf;
  text[stored] = 0;
  return true;
}

uint32_t file_column(std::span<const uint8_t> line, const ReaderLine& piece,
                     uint16_t expanded_position) {
  uint32_t offset = piece.start;
  uint32_t expanded = 0;
  while (offset < piece.end && offset < line.size()) {
    const uint32_t width = line[offset] == kTab ? kTabStop - expanded % kTabStop : 1;
    if (expanded + width > expanded_position) break;
    expanded += width;
    ++offset;
  }
  return offset + 1;
}

}  // namespace checker
