// Completion snippets from the catalogue's operand summaries.
#include "lsp/snippet.h"

#include <cctype>

namespace lsp {

namespace {

// The text with the snippet syntax's own characters escaped.
std::string escaped(std::string_view text, std::string_view special) {
  std::string out;
  for (const char c : text) {
    if (special.find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Whether every alternative of "ON/OFF" is a listed value (capitals and digits).
bool is_choice(std::string_view word) {
  if (word.find('/') == std::string_view::npos) return false;
  size_t start = 0;
  while (start <= word.size()) {
    const size_t slash = std::min(word.find('/', start), word.size());
    const std::string_view w = word.substr(start, slash - start);
    if (w.empty()) return false;
    for (const char c : w) {
      if (!std::isupper(static_cast<unsigned char>(c)) &&
          !std::isdigit(static_cast<unsigned char>(c)) && c != '_') {
        return false;
      }
    }
    start = slash + 1;
  }
  return true;
}

}  // namespace

std::string operand_snippet(std::string_view spelling, std::string_view operands) {
  std::string out = escaped(spelling, "$}\\");
  int placeholder = 0;
  std::string pending = " ";  // what stands between the last operand and the next
  size_t i = 0;
  while (i < operands.size()) {
    const char c = operands[i];
    if (c == ' ' || c == ',') {
      if (placeholder > 0 && c == ',') pending = ", ";
      ++i;
      continue;
    }
    if (c == '[') {  // optional: left for the writer to add
      int depth = 0;
      while (i < operands.size()) {
        if (operands[i] == '[') ++depth;
        if (operands[i] == ']' && --depth == 0) break;
        ++i;
      }
      ++i;
      continue;
    }
    size_t end = i;
    while (end < operands.size() && operands[end] != ' ' && operands[end] != ',') ++end;
    const std::string_view word = operands.substr(i, end - i);
    out += pending;
    pending = " ";
    ++placeholder;
    const std::string n = std::to_string(placeholder);
    if (is_choice(word)) {
      std::string choices = escaped(word, "$}\\,|");
      for (char& ch : choices) {
        if (ch == '/') ch = ',';
      }
      out += "${" + n + "|" + choices + "|}";
    } else {
      out += "${" + n + ":" + escaped(word, "$}\\") + "}";
    }
    i = end;
  }
  return out;
}

}  // namespace lsp
