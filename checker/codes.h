// The kinds of finding taviq-check reports: each has a stable code, a severity and a
// one-line summary, in one table that the output formats and the docs read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace checker {

// Most severe first, so "at or above a level" is a comparison.
enum class Severity : uint8_t { kError, kWarning, kNote };

enum class Code : uint8_t {
  TQ101,  // syntax error
  TQ102,  // SET option rejected
  TQ103,  // statement nested too deeply
  TQ104,  // statement too long for the token vector
  TQ105,  // the parser failed for an internal reason
  TQ201,  // undefined label
  TQ202,  // duplicate label
  TQ203,  // label inside a domain
  TQ204,  // jump into a domain
  TQ205,  // unreachable statement
  TQ301,  // closer does not match the innermost domain
  TQ302,  // closer with no open domain
  TQ303,  // domains nested too deeply
  TQ304,  // domain never closed
  TQ401,  // variable number out of range
  TQ501,  // LF line ends
  TQ502,  // line longer than 256 characters
  TQ503,  // unknown code in a disable comment
  TQ901,  // malformed token vector
};

struct CodeInfo {
  Code code;
  const char* id;       // "TQ101"
  Severity severity;
  const char* name;     // a short name in kebab case, for SARIF rules
  const char* summary;  // one sentence
};

inline constexpr CodeInfo kCodes[] = {
    {Code::TQ101, "TQ101", Severity::kError, "syntax-error",
     "The line does not fit the script grammar."},
    {Code::TQ102, "TQ102", Severity::kError, "rejected-option",
     "The SET option is recognised and rejected by the grammar."},
    {Code::TQ103, "TQ103", Severity::kError, "statement-too-deep",
     "The statement nests too deeply for the parser's budget."},
    {Code::TQ104, "TQ104", Severity::kError, "statement-too-long",
     "The statement's tokens do not fit the 256-byte token vector."},
    {Code::TQ105, "TQ105", Severity::kError, "parser-failure",
     "The parser failed for an internal reason."},
    {Code::TQ201, "TQ201", Severity::kWarning, "undefined-label",
     "A jump names a label that no line defines."},
    {Code::TQ202, "TQ202", Severity::kWarning, "duplicate-label",
     "A label is defined a second time; jumps go to the first definition."},
    {Code::TQ203, "TQ203", Severity::kWarning, "label-in-domain",
     "A label stands inside an IF, ELSE, DO, WHILE, FOR, SWITCH or CASE domain."},
    {Code::TQ204, "TQ204", Severity::kWarning, "jump-into-domain",
     "A jump from outside a domain goes to a label inside it."},
    {Code::TQ205, "TQ205", Severity::kWarning, "unreachable-statement",
     "No label stands between an unconditional transfer and this statement."},
    {Code::TQ301, "TQ301", Severity::kWarning, "overlapped-domain",
     "A closing statement does not match the innermost open domain."},
    {Code::TQ302, "TQ302", Severity::kWarning, "nothing-to-close",
     "A closing statement finds no open domain."},
    {Code::TQ303, "TQ303", Severity::kWarning, "domains-too-deep",
     "More than 20 domains are open at once."},
    {Code::TQ304, "TQ304", Severity::kWarning, "unclosed-domain",
     "A domain is still open at the end of the file."},
    {Code::TQ401, "TQ401", Severity::kError, "variable-out-of-range",
     "A variable number is outside its bank: N0-N99, S0-S29, V0-V99."},
    {Code::TQ501, "TQ501", Severity::kWarning, "lf-line-ends",
     "Lines end with LF alone, which the DOS host does not take as a line end."},
    {Code::TQ502, "TQ502", Severity::kNote, "long-line",
     "A line is longer than 256 characters; the rest is read as a line of its own."},
    {Code::TQ503, "TQ503", Severity::kWarning, "unknown-disable-code",
     "A taviq-check comment names a code that does not exist."},
    {Code::TQ901, "TQ901", Severity::kWarning, "malformed-token-vector",
     "The parse left a token vector the checks cannot read."},
};

inline constexpr std::size_t kCodeCount = std::size(kCodes);

constexpr bool codes_in_order(std::span<const CodeInfo> codes) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (static_cast<std::size_t>(codes[i].code) != i) return false;
  }
  return true;
}
static_assert(codes_in_order(kCodes), "kCodes entry i must be code i");

inline const CodeInfo& code_info(Code code) { return kCodes[static_cast<std::size_t>(code)]; }

// "error", "warning", "note".
const char* severity_name(Severity severity);

// The code of an id such as "TQ101" (letters in either case); none for an unknown id.
std::optional<Code> parse_code(std::string_view id);
// The severity of "error", "warning" or "note"; none for anything else.
std::optional<Severity> parse_severity(std::string_view name);

}  // namespace checker
