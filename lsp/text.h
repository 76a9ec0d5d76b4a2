// A document's text as the language server holds it: its bytes, where its lines
// start, and the protocol's positions (line, UTF-16 code unit) mapped to byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

// A position of the protocol: zero-based line and UTF-16 code unit in that line.
struct Position {
  uint32_t line = 0;
  uint32_t character = 0;
};

// Lines of a script as the checker reads them: CR, CR LF and a lone LF each end a
// line. starts[i] is the byte offset of line i and ends[i] the offset of its line
// end (or of the text's end). A text that ends with a line end has one more,
// empty line after it, so that every cursor position has a line.
struct LineIndex {
  std::vector<size_t> starts;
  std::vector<size_t> ends;

  explicit LineIndex(std::string_view text);
  [[nodiscard]] size_t count() const { return starts.size(); }
  [[nodiscard]] std::string_view line(std::string_view text, size_t i) const {
    return text.substr(starts[i], ends[i] - starts[i]);
  }
};

// Bytes of 0x80 and above are read as UTF-8: a well-formed sequence of two or three
// bytes is one UTF-16 unit, of four bytes two units; any byte that does not start
// a well-formed sequence is one unit by itself.

// The UTF-16 column of the byte column within a line (cut to the line's length).
[[nodiscard]] uint32_t utf16_column(std::string_view line, size_t byte_column);
// The byte column of a UTF-16 column within a line; a column past the line's end
// gives the line's length, one inside a character gives the character's start.
[[nodiscard]] size_t byte_column(std::string_view line, uint32_t utf16);

// The byte offset in the text of a position: a line past the last gives the text's
// end, a character past the line's end gives the line's end.
[[nodiscard]] size_t offset_of(std::string_view text, const LineIndex& index, Position p);
// The position of a byte offset in the text (cut to the text's end).
[[nodiscard]] Position position_of(std::string_view text, const LineIndex& index, size_t offset);

// Replaces the range [start, end) of the text, given as positions, by new_text;
// an end before the start is taken as the start.
void apply_edit(std::string* text, Position start, Position end, std::string_view new_text);

}  // namespace lsp
