// The names of the ASCII punctuation marks, and capitals said.
#include "programs/zsay/spoken_marks.h"

#include <array>

namespace {

struct MarkName {
  char mark;
  const char* name;
};
// Holds the 32 ASCII punctuation characters. A character not found here gets no name and is copied
// unchanged.
constexpr std::array<MarkName, 32> kMarkNames = {{
    {'!', "exclamation mark"},
    {'"', "quote"},
    {'#', "hash"},
    {'$', "dollar"},
    {'%', "percent"},
    {'&', "ampersand"},
    {'\'', "apostrophe"},
    {'(', "left bracket"},
    {')', "right bracket"},
    {'*', "star"},
    {'+', "plus"},
    {',', "comma"},
    {'-', "dash"},
    {'.', "period"},
    {'/', "slash"},
    {':', "colon"},
    {';', "semicolon"},
    {'<', "less than"},
    {'=', "equals"},
    {'>', "greater than"},
    {'?', "question mark"},
    {'@', "at"},
    {'[', "left square bracket"},
    {'\\', "backslash"},
    {']', "right square bracket"},
    {'^', "caret"},
    {'_', "underscore"},
    {'`', "back quote"},
    {'{', "left brace"},
    {'|', "bar"},
    {'}', "right brace"},
    {'~', "tilde"},
}};

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool makes_pause(char c) {
  return c == ',' || c == '.' || c == ';' || c == ':' || c == '!' || c == '?';
}

}  // namespace

// With empty marks, "a,b" becomes "a comma, b": a blank goes before the name unless one is there,
// the comma stays for its pause, and a blank is added because "b" follows at once.
std::string with_punctuation_names(std::string_view line, std::string_view marks) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    const char* name = nullptr;
    for (const MarkName& m : kMarkNames) {
      name = m.mark == c ? m.name : name;
    }
    // Both neighbours must be letters, so the apostrophe of "don't" is copied while the one ending
    // "dogs'" is named. The bounds are tested before either neighbour is read.
    const bool inside_word = c == '\'' && i > 0 && is_letter(line[i - 1]) && i + 1 < line.size() &&
                             is_letter(line[i + 1]);
    if (name == nullptr || inside_word ||
        (!marks.empty() && marks.find(c) == std::string_view::npos)) {
      out += c;
      continue;
    }
    out += std::string(out.empty() || out.back() == ' ' ? "" : " ") + name;
    out += makes_pause(c) ? std::string(1, c) : "";
    out += i + 1 < line.size() && line[i + 1] != ' ' ? " " : "";
  }
  return out;
}

std::string with_capitals_named(std::string_view line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    // Only the first letter of a run counts, so "McDonald" gets one "capital". A letter after an
    // apostrophe is passed over too: "O'Brien" becomes "capital O'Brien".
    const bool starts_word = i == 0 || !is_letter(line[i - 1]);
    if (starts_word && line[i] >= 'A' && line[i] <= 'Z' && (i == 0 || line[i - 1] != '\'')) {
      out += "capital ";
    }
    out += line[i];
  }
  return out;
}
