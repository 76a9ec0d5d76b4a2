// Line index and position mapping of the language server's documents.
#include "lsp/text.h"

#include <algorithm>

namespace lsp {

LineIndex::LineIndex(std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    starts.push_back(start);
    ends.push_back(i);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  starts.push_back(start);
  ends.push_back(text.size());
}

namespace {

// Length in bytes of the well-formed UTF-8 sequence at line[i], or 0 when the byte
// there does not start one.
size_t sequence_length(std::string_view line, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(line[k]); };
  const uint8_t lead = byte(i);
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u;
  } else {
    return 0;
  }
  if (i + length > line.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not well formed.
  if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  return length;
}

// Bytes and UTF-16 units of the character at line[i].
struct Step {
  size_t bytes;
  uint32_t units;
};

Step step_at(std::string_view line, size_t i) {
  if (static_cast<uint8_t>(line[i]) < 0x80) return {1, 1};
  const size_t length = sequence_length(line, i);
  if (length == 0) return {1, 1};
  return {length, length == 4 ? 2u : 1u};
}

}  // namespace

uint32_t utf16_column(std::string_view line, size_t byte_column) {
  const size_t end = std::min(byte_column, line.size());
  uint32_t units = 0;
  for (size_t i = 0; i < end;) {
    const Step s = step_at(line, i);
    i += s.bytes;
    units += s.units;
  }
  return units;
}

size_t byte_column(std::string_view line, uint32_t utf16) {
  uint32_t units = 0;
  size_t i = 0;
  while (i < line.size()) {
    const Step s = step_at(line, i);
    if (units + s.units > utf16) break;
    units += s.units;
    i += s.bytes;
  }
  return i;
}

size_t offset_of(std::string_view text, const LineIndex& index, Position p) {
  if (p.line >= index.count()) return text.size();
  return index.starts[p.line] + byte_column(index.line(text, p.line), p.character);
}

Position position_of(std::string_view text, const LineIndex& index, size_t offset) {
  offset = std::min(offset, text.size());
  // The last line that starts at or before the offset.
  const auto it = std::upper_bound(index.starts.begin(), index.starts.end(), offset);
  const size_t line = static_cast<size_t>(it - index.starts.begin()) - 1;
  const size_t column = std::min(offset, index.ends[line]) - index.starts[line];
  return {static_cast<uint32_t>(line), utf16_column(index.line(text, line), column)};
}

void apply_edit(std::string* text, Position start, Position end, std::string_view new_text) {
  const LineIndex index(*text);
  const size_t from = offset_of(*text, index, start);
  const size_t to = std::max(from, offset_of(*text, index, end));
  text->replace(from, to - from, new_text);
}

}  // namespace lsp
