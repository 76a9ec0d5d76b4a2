// Words of a script line as the editor features cut them: the characters of a name
// or keyword, and a line's words split at blanks, tabs and commas.
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

[[nodiscard]] inline bool is_word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '@' || c == '^' || c == '_';
}

// The words of a line prefix, split at blanks, tabs and commas.
[[nodiscard]] inline std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ',')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != ',') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

[[nodiscard]] inline std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace lsp
