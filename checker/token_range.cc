// A token as a reader sees it on the screen, not as the grammar splits it: a finding
// at a keyword underlines the keyword, at a string the string.
#include "checker/token_range.h"

namespace checker {

namespace {

bool word_byte(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         ch == '_' || ch == '$';
}

}  // namespace

uint32_t token_end_column(std::string_view line, uint32_t column) {
  if (column == 0 || column > line.size()) return column;
  size_t end = column - 1;
  // At a blank, what is unexpected is the token after it.
  while (end < line.size() && (line[end] == ' ' || line[end] == '\t')) ++end;
  if (end == line.size()) return static_cast<uint32_t>(end + 1);
  const char first = line[end];
  if (first == '"') {
    const size_t close = line.find('"', end + 1);
    end = close == std::string_view::npos ? line.size() : close + 1;
  } else if (word_byte(first)) {
    while (end < line.size() && word_byte(line[end])) ++end;
  } else {
    ++end;
  }
  return static_cast<uint32_t>(end + 1);
}

}  // namespace checker
