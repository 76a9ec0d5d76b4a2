// The kinds of finding taviq-check reports: each has a stable code, a severity and a
// one-line summary, in one table that the output formats and the docs read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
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
  const char* id;  // "TQ101"
  Severity severity;
  const char* name;     // a short name in kebab case, for SARIF rules
  const char* summary;  // one sentence
  // A script that gives the finding, its lines split by "\n": the docs show it and
  // what taviq-check says about it, written with CR LF line ends (LF alone for
  // TQ501, which is about them). None when no line gives it with the shipped table.
  const char* example;
};

inline constexpr CodeInfo kCodes[] = {
    {Code::TQ101, "TQ101", Severity::kError, "syntax-error",
     "The line does not fit the script grammar.", "MESSAGE \"hello\" world"},
    {Code::TQ102, "TQ102", Severity::kError, "rejected-option",
     "The SET option is recognised and rejected by the grammar.", "SET HOST"},
    {Code::TQ103, "TQ103", Severity::kError, "statement-too-deep",
     "The statement nests too deeply for the parser's budget.",
     "N1 = ((((((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))))))))"},
    {Code::TQ104, "TQ104", Severity::kError, "statement-too-long",
     "The statement's tokens do not fit the 256-byte token vector; taviq drops the line.",
     "IF N1 EQ 1 AND N2 EQ 2 AND N3 EQ 3 AND N4 EQ 4 AND N5 EQ 5 AND N6 EQ 6 AND N7 EQ 7 AND N8 EQ "
     "8 AND ZERO 1 AND ZERO 1 AND ZERO 1 GOTO ABCDEFGH"},
    {Code::TQ105, "TQ105", Severity::kError, "parser-failure",
     "The parser failed for an internal reason.", nullptr},
    {Code::TQ201, "TQ201", Severity::kWarning, "undefined-label",
     "A jump names a label that no line defines.", "GOSUB HELLO\nGOTO HELLO"},
    {Code::TQ202, "TQ202", Severity::kWarning, "duplicate-label",
     "A label is defined a second time; jumps go to the first definition.",
     "START:\nMESSAGE \"again\"\nSTART:"},
    {Code::TQ203, "TQ203", Severity::kWarning, "label-in-domain",
     "A label stands inside an IF, ELSE, DO, WHILE, FOR, SWITCH or CASE domain.",
     "DO\nAGAIN:\n  INC N1\nUNTIL N1 EQ 3"},
    {Code::TQ204, "TQ204", Severity::kWarning, "jump-into-domain",
     "A jump from outside a domain goes to a label inside it.",
     "GOTO INSIDE\nWHILE N1 LT 3\nINSIDE:\n  INC N1\nENDWHILE"},
    {Code::TQ205, "TQ205", Severity::kWarning, "unreachable-statement",
     "No label stands between an unconditional transfer and this statement.",
     "GOTO DONE\nMESSAGE \"never shown\"\nDONE:"},
    {Code::TQ301, "TQ301", Severity::kWarning, "overlapped-domain",
     "A closing statement does not match the innermost open domain.", "DO\n  INC N1\nENDWHILE"},
    {Code::TQ302, "TQ302", Severity::kWarning, "nothing-to-close",
     "A closing statement finds no open domain.", "MESSAGE \"hello\"\nENDIF"},
    {Code::TQ303, "TQ303", Severity::kWarning, "domains-too-deep",
     "More than 20 domains are open at once.",
     "DO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO"},
    {Code::TQ304, "TQ304", Severity::kWarning, "unclosed-domain",
     "A domain is still open at the end of the file.", "IF N1 EQ 1\n  MESSAGE \"one\""},
    {Code::TQ401, "TQ401", Severity::kError, "variable-out-of-range",
     "A variable number is outside its bank: N0-N99, S0-S29, V0-V99.", "S1 = S30"},
    {Code::TQ501, "TQ501", Severity::kWarning, "lf-line-ends",
     "Lines end with LF alone, which the DOS host does not take as a line end.",
     "; written by a Linux editor\nMESSAGE \"hello\""},
    {Code::TQ502, "TQ502", Severity::kNote, "long-line",
     "A line is longer than 256 characters; the rest is read as a line of its own.",
     "MESSAGE "
     "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\""},
    {Code::TQ503, "TQ503", Severity::kWarning, "unknown-disable-code",
     "A taviq-check comment names a code that does not exist.",
     "* taviq-check: disable=TQ999\nMESSAGE \"hello\""},
    {Code::TQ901, "TQ901", Severity::kWarning, "malformed-token-vector",
     "The parse left a token vector the checks cannot read.", nullptr},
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

// The example of a code as the bytes of a script file (see CodeInfo::example).
std::string example_script(const CodeInfo& info);

// "error", "warning", "note".
const char* severity_name(Severity severity);

// The code of an id such as "TQ101" (letters in either case); none for an unknown id.
std::optional<Code> parse_code(std::string_view id);
// The severity of "error", "warning" or "note"; none for anything else.
std::optional<Severity> parse_severity(std::string_view name);

}  // namespace checker
