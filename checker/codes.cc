// Names of the severities and lookup of codes by their ids.
#include "checker/codes.h"

#include <algorithm>

namespace checker {

namespace {

// The order must match the values of Severity: severity_name uses a value as an index here, and
// parse_severity turns an index back into a value.
constexpr const char* kSeverityNames[] = {"error", "warning", "note"};

// Only text is folded, so upper_word must already be in capitals. The folding covers a to z and
// does not depend on the locale.
bool equal_folded(std::string_view text, std::string_view upper_word) {
  if (text.size() != upper_word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch != upper_word[i]) return false;
  }
  return true;
}

}  // namespace

const char* severity_name(Severity severity) {
  // The remainder keeps the index inside the array whatever value was cast to Severity.
  return kSeverityNames[static_cast<size_t>(severity) % std::size(kSeverityNames)];
}

std::string example_script(const CodeInfo& info) {
  // TQ501 is about lines that end with LF alone, so its example must not get a CR.
  const char* end = info.code == Code::TQ501 ? "\n" : "\r\n";
  std::string bytes;
  std::string_view text = info.example == nullptr ? "" : info.example;
  // Each turn moves one line and gives it an end, the last one too: "A\nB" becomes "A\r\nB\r\n".
  for (;;) {
    const size_t split = text.find('\n');
    bytes += text.substr(0, split);
    bytes += end;
    if (split == std::string_view::npos) break;
    text.remove_prefix(split + 1);
  }
  return bytes;
}

std::string fill_message(const char* form, MessageValues values) {
  std::string text;
  std::string_view rest = form == nullptr ? "" : form;
  for (;;) {
    const size_t open = rest.find('{');
    // The search starts at the brace found, so a } before it stays plain text. Without a { both
    // are npos and one test ends the loop.
    const size_t close = open == std::string_view::npos ? open : rest.find('}', open);
    if (close == std::string_view::npos) break;
    text += rest.substr(0, open);
    const std::string_view name = rest.substr(open + 1, close - open - 1);
    const auto* value = std::find_if(values.begin(), values.end(),
                                     [&](const auto& entry) { return entry.first == name; });
    // A value goes straight to the output and is not searched again, so braces in it are kept.
    text += value == values.end() ? rest.substr(open, close - open + 1) : value->second;
    rest.remove_prefix(close + 1);
  }
  return text += rest;
}

std::optional<Code> parse_code(std::string_view id) {
  for (const CodeInfo& info : kCodes) {
    if (equal_folded(id, info.id)) return info.code;
  }
  return std::nullopt;
}

std::optional<Severity> parse_severity(std::string_view name) {
  for (size_t i = 0; i < std::size(kSeverityNames); ++i) {
    if (name == kSeverityNames[i]) return static_cast<Severity>(i);
  }
  return std::nullopt;
}

}  // namespace checker
