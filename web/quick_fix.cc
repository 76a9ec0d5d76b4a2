// Quick fixes: each finding code with a sure edit, built from the values the finding
// table's message form was filled with, so the words come from one place.
#include "web/quick_fix.h"

#include <array>
#include <cstring>

#include "checker/codes.h"
#include "compiler/state.h"
#include "grammar/engine.h"
#include "grammar/script_grammar.h"

namespace web {
namespace {

// Whether taviq's grammar takes the line as a statement or label (not a comment).
bool parses(std::string_view line) {
  // Both buffers are static and reused, so calls must not overlap. The text buffer holds 256
  // characters and the closing NUL; a line of 257 is refused.
  static std::array<uint8_t, 257> text{};
  static std::array<uint8_t, kTvectCapacity> tvect{};
  if (line.size() >= text.size()) return false;
  std::memcpy(text.data(), line.data(), line.size());
  text[line.size()] = 0;
  uint16_t length = 0;
  if (!PARSE_STATEMENT(text.data(), tvect.data(), kTvectCapacity, script_grammar(), 0, &length)) {
    return false;
  }
  // The length is tested first, so bytes 2 and 3 are looked at only when this parse reported at
  // least four bytes.
  return length >= 4 && !(tvect[2] == 0xFF && tvect[3] == 0xFF);
}

uint32_t line_count(const checker::CheckResult& result) {
  return static_cast<uint32_t>(result.line_starts.size());
}

// A count of 1 with no lines deletes the line without a replacement.
QuickFix remove_line(const char* title, uint32_t line) { return QuickFix{title, line, 1, {}}; }

// The line with its first word (after blanks) replaced by `word`.
std::string with_first_word(std::string_view line, std::string_view word) {
  // For "  ENDIF" and the word ENDWHILE, start is 2 and end is 7, which gives "  ENDWHILE". A
  // semicolon also ends the word, so text after it is kept.
  size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  size_t end = start;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ';') ++end;
  return std::string(line.substr(0, start)) + std::string(word) + std::string(line.substr(end));
}

}  // namespace

// Walks the form and the message together, with f in the form and m in the message. With "{domain}
// domain is never closed: {closer} is missing" and a WHILE message, domain takes positions 0 to 5,
// the literal moves m to 30, and closer runs from there to " is missing".
std::optional<std::string> placeholder_value(std::string_view form, std::string_view message,
                                             std::string_view name) {
  size_t f = 0;
  size_t m = 0;
  while (f < form.size()) {
    if (form[f] != '{') {
      const size_t next = form.find('{', f);
      const std::string_view literal =
          form.substr(f, next == std::string_view::npos ? std::string_view::npos : next - f);
      // m grows only past text that was found in the message, so it never exceeds the message's
      // size and substr cannot throw. A message that ends too early simply compares unequal.
      if (message.substr(m, literal.size()) != literal) return std::nullopt;
      m += literal.size();
      f += literal.size();
      continue;
    }
    const size_t close = form.find('}', f);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view placeholder = form.substr(f + 1, close - f - 1);
    f = close + 1;
    // The value runs up to the literal that follows, or to the end.
    const size_t next = form.find('{', f);
    const std::string_view literal =
        form.substr(f, next == std::string_view::npos ? std::string_view::npos : next - f);
    size_t end = message.size();
    if (!literal.empty()) {
      // The value stops at the first occurrence of the whole literal. The literal itself is left
      // for the next round to step over.
      end = message.find(literal, m);
      if (end == std::string_view::npos) return std::nullopt;
    } else if (next != std::string_view::npos) {
      return std::nullopt;  // two placeholders side by side cannot be told apart
    }
    // Returning here leaves the message after the following literal unchecked, and a name that
    // occurs twice in the form gives its first value.
    if (placeholder == name) return std::string(message.substr(m, end - m));
    m = end;
  }
  return std::nullopt;
}

// Each case either returns an edit or breaks to the empty result at the end. The source must be
// the one that was checked, because the line's text is taken from it by way of the result's line
// starts.
std::optional<QuickFix> quick_fix(std::span<const uint8_t> source,
                                  const checker::CheckResult& result,
                                  const checker::Finding& finding) {
  const checker::CodeInfo& info = checker::code_info(finding.code);
  const uint32_t line = finding.at.line;
  // Lines count from 1, so 0 and anything past the last line are turned away before the text is
  // fetched.
  if (line == 0 || line > line_count(result)) return std::nullopt;
  const std::string_view text = checker::line_text(source, result, line);
  auto value = [&](std::string_view name) {
    // The alternate form is tried only when the main form yields no value, and only when there is
    // one.
    std::optional<std::string> got = placeholder_value(info.message, finding.message, name);
    if (!got && info.alternate != nullptr) {
      got = placeholder_value(info.alternate, finding.message, name);
    }
    return got;
  };
  switch (finding.code) {
    case checker::Code::TQ201: {
      // {label} is the name in quotes.
      const std::optional<std::string> label = value("label");
      // Three characters are the least that can hold two quotes and a name, so the substr below
      // never gives an empty label.
      if (!label || label->size() < 3 || label->front() != '"' || label->back() != '"') break;
      const std::string definition = label->substr(1, label->size() - 2) + ":";
      if (!parses(definition)) break;
      return QuickFix{
          "Define " + definition + " at the end", line_count(result) + 1, 0, {definition}};
    }
    case checker::Code::TQ202:
      return remove_line("Remove this second definition", line);
    case checker::Code::TQ205:
      return remove_line("Remove the unreachable statement", line);
    case checker::Code::TQ301: {
      const std::optional<std::string> closer = value("closer");
      if (!closer) break;
      // The rest of the line stays behind the new closer, so the whole result has to parse and not
      // just the closer.
      const std::string fixed = with_first_word(text, *closer);
      if (!parses(fixed)) break;
      return QuickFix{"Close with " + *closer, line, 1, {fixed}};
    }
    case checker::Code::TQ302:
      return remove_line("Remove the closing statement", line);
    case checker::Code::TQ304: {
      const std::optional<std::string> closer = value("closer");
      // The closer is added alone, so one that needs an operand fails to parse and gets no fix.
      if (!closer || !parses(*closer)) break;
      return QuickFix{"Add " + *closer + " at the end", line_count(result) + 1, 0, {*closer}};
    }
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace web
