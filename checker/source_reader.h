// The checker's line reader: the lines of a script as taviq's reader gives them
// (tabs to stops of 8, Ctrl-Z ends the text, lines cut at 256 characters), except
// that a lone LF ends a line too, and with where each line lies in the file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace checker {

inline constexpr uint16_t kReaderLineChars = 256;

// One line as taviq reads it: a whole line of the file, or a 256-character piece of
// a longer one.
struct ReaderLine {
  uint32_t physical = 0;  // the file's line, from 1
  uint32_t start = 0;     // offset of the piece's first byte in the file
  uint32_t end = 0;       // offset after its last byte
  bool cut = false;       // cut at 256 characters: the file's line goes on
  bool lone_lf = false;   // ended by an LF with no CR beside it
};

class SourceReader {
 public:
  explicit SourceReader(std::span<const uint8_t> source) : source_(source) {}

  // The next line into text (NUL after it) and where it lies; false at the end.
  // A CR ends a line; an LF is ignored beside a CR (so CR LF and LF CR end one line)
  // and ends a line where it stands alone.
  [[nodiscard]] bool next(std::array<uint8_t, kReaderLineChars + 1>& text, ReaderLine* where);

  // The start offset of every file line met so far, line 1 first.
  [[nodiscard]] const std::vector<uint32_t>& line_starts() const { return line_starts_; }

 private:
  std::span<const uint8_t> source_;
  uint32_t position_ = 0;
  uint32_t physical_ = 0;
  bool in_line_ = false;  // the last piece was cut: the next one continues its line
  std::vector<uint32_t> line_starts_;
};

// The 1-based byte column in the file's line of a position in a line's expanded
// text (tabs counted as the blanks they became); a position past the text gives
// the column after the line's last byte.
[[nodiscard]] uint32_t file_column(std::span<const uint8_t> source, uint32_t line_start,
                                   const ReaderLine& piece, uint16_t expanded_position);

}  // namespace checker
