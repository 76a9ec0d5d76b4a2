// The checker's line reader. Byte for byte the rules of taviq's reader, with one
// change: an LF with no CR beside it ends a line, so a file written with LF line ends
// reads line by line, and a file with CRs reads exactly as taviq reads it.
#include "checker/source_reader.h"

namespace checker {

namespace {

constexpr uint8_t kTab = 9;
constexpr uint8_t kLf = 10;
constexpr uint8_t kCr = 13;
constexpr uint8_t kCtrlZ = 26;
constexpr uint16_t kTabStop = 8;

}  // namespace

bool SourceReader::next(std::array<uint8_t, kReaderLineChars + 1>& text, ReaderLine* where) {
  const uint32_t size = static_cast<uint32_t>(source_.size());
  if (position_ >= size || source_[position_] == kCtrlZ) {
    // A piece cut at 256 characters directly before the end leaves nothing more.
    return false;
  }
  if (!in_line_) {
    ++physical_;
    line_starts_.push_back(position_);
  }
  *where = ReaderLine{};
  where->physical = physical_;
  where->start = position_;
  uint16_t stored = 0;
  in_line_ = false;
  while (position_ < size) {
    const uint8_t ch = source_[position_];
    if (ch == kCtrlZ) break;  // never consumed: the next call ends the text
    if (ch == kCr) {
      where->end = position_;
      ++position_;
      if (position_ < size && source_[position_] == kLf) ++position_;
      text[stored] = 0;
      return true;
    }
    if (ch == kLf) {
      // Beside a CR an LF is ignored, as taviq ignores every LF; alone it ends a line.
      const bool beside_cr = (position_ > 0 && source_[position_ - 1] == kCr) ||
                             (position_ + 1 < size && source_[position_ + 1] == kCr);
      if (beside_cr) {
        ++position_;
        continue;
      }
      where->end = position_;
      ++position_;
      where->lone_lf = true;
      text[stored] = 0;
      return true;
    }
    ++position_;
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
  where->end = position_;
  text[stored] = 0;
  return true;
}

uint32_t file_column(std::span<const uint8_t> source, uint32_t line_start, const ReaderLine& piece,
                     uint16_t expanded_position) {
  uint32_t offset = piece.start;
  uint32_t expanded = 0;
  while (offset < piece.end && offset < source.size()) {
    const uint32_t width = source[offset] == kTab ? kTabStop - expanded % kTabStop : 1;
    if (expanded + width > expanded_position) break;
    expanded += width;
    ++offset;
  }
  return offset - line_start + 1;
}

}  // namespace checker
