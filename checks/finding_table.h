// Every finding in one table: its code, severity, name and summary, the message
// taviq-check gives (with its placeholders), a script that gives it, and the classic
// text taviq prints for each kind of finding it stands for. taviq's texts
// (finding_text.h), taviq-check's messages, its output formats and the docs all read
// it; a new text is one line here.
//
// Placeholders: taviq-check fills {label} (the name in quotes), {keyword} (the
// statement's keyword in full), {domain} ("DO domain opened on line 2"), {closer},
// {line}, {variable}, {bank}, {first}, {last}, {file}, {code}, {unexpected} and
// {classic}. taviq fills {name} (the eight characters of the label), {word} (the
// domain's name), {listed} (its word in the list of open domains, IF/ELSE) and
// {start} (its opening line, five characters wide).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "checks/findings.h"

// The kinds of finding taviq-check reports, each with a stable code.
enum class FindingCode : uint8_t {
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

// Most severe first, so "at or above a level" is a comparison.
enum class FindingSeverity : uint8_t { kError, kWarning, kNote };

// taviq's text for one kind of finding, without its CR LF; null text: no more.
struct ClassicText {
  FindingKind kind;
  const char* text;
};

struct FindingEntry {
  FindingCode code;
  const char* id;  // "TQ101"
  FindingSeverity severity;
  const char* name;     // a short name in kebab case, for SARIF rules
  const char* summary;  // one sentence
  const char* message;  // taviq-check's
  // A second form of the message, for a finding that comes two ways, or null.
  const char* alternate;
  // A script that gives the finding, its lines split by "\n": the docs show it and
  // what taviq-check says about it, written with CR LF line ends (LF alone for
  // TQ501, which is about them). None when no line gives it with the shipped table.
  const char* example;
  ClassicText classic[3];
  const char* classic_detail;  // the line taviq prints after the message, or null
};

// clang-format off
inline constexpr FindingEntry kFindingTable[] = {
    {FindingCode::TQ101, "TQ101", FindingSeverity::kError, "syntax-error",
     "The line does not fit the script grammar.",
     "syntax error: {unexpected}", nullptr,
     "MESSAGE \"hello\" world",
     {{FindingKind::kSyntaxError, "Syntax error"}}, nullptr},
    {FindingCode::TQ102, "TQ102", FindingSeverity::kError, "rejected-option",
     "The SET option is recognised and rejected by the grammar.",
     "option rejected: the grammar refuses this SET option (GFAIL encountered)", nullptr,
     "SET HOST",
     {{FindingKind::kSyntaxError, "Syntax error"}}, nullptr},
    {FindingCode::TQ103, "TQ103", FindingSeverity::kError, "statement-too-deep",
     "The statement nests too deeply for the parser's budget.",
     "statement nests too deeply for the parser (stack overflow)", nullptr,
     "N1 = ((((((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))))))))",
     {{FindingKind::kSyntaxError, "Syntax error"}}, nullptr},
    {FindingCode::TQ104, "TQ104", FindingSeverity::kError, "statement-too-long",
     "The statement's tokens do not fit the 256-byte token vector; taviq drops the line.",
     "statement too long: its tokens do not fit the 256-byte token vector",
     "statement too long: its tokens overflow the 256-byte token vector, so the line is dropped "
     "(Unrecognized TVECT returned)",
     "IF N1 EQ 1 AND N2 EQ 2 AND N3 EQ 3 AND N4 EQ 4 AND N5 EQ 5 AND N6 EQ 6 AND N7 EQ 7 AND N8 EQ "
     "8 AND ZERO 1 AND ZERO 1 AND ZERO 1 GOTO ABCDEFGH",
     {{FindingKind::kSyntaxError, "Syntax error"}}, nullptr},
    {FindingCode::TQ105, "TQ105", FindingSeverity::kError, "parser-failure",
     "The parser failed for an internal reason.",
     "the parser failed: the grammar table is invalid",
     "the parser failed for an unknown reason",
     nullptr,
     {{FindingKind::kSyntaxError, "Syntax error"}}, nullptr},
    {FindingCode::TQ201, "TQ201", FindingSeverity::kWarning, "undefined-label",
     "A jump names a label that no line defines.",
     "undefined label {label}", nullptr,
     "GOSUB HELLO\nGOTO HELLO",
     {{FindingKind::kUndefinedLabel, "WARNING: Undefined label: {name}"}}, nullptr},
    {FindingCode::TQ202, "TQ202", FindingSeverity::kWarning, "duplicate-label",
     "A label is defined a second time; jumps go to the first definition.",
     "duplicate label {label}: first defined on line {line}", "duplicate label {label}",
     "START:\nMESSAGE \"again\"\nSTART:",
     {{FindingKind::kDuplicateLabel, "WARNING: Duplicate label"}}, nullptr},
    {FindingCode::TQ203, "TQ203", FindingSeverity::kWarning, "label-in-domain",
     "A label stands inside an IF, ELSE, DO, WHILE, FOR, SWITCH or CASE domain.",
     "label {label} is inside the {domain}", nullptr,
     "DO\nAGAIN:\n  INC N1\nUNTIL N1 EQ 3",
     {{FindingKind::kLabelInDomain, "WARNING: Label in {word} domain starting: {start}"}}, nullptr},
    {FindingCode::TQ204, "TQ204", FindingSeverity::kWarning, "jump-into-domain",
     "A jump from outside a domain goes to a label inside it.",
     "{keyword} jumps into the {domain}: label {label} is defined inside it on line {line}", nullptr,
     "GOTO INSIDE\nWHILE N1 LT 3\nINSIDE:\n  INC N1\nENDWHILE",
     {}, nullptr},
    {FindingCode::TQ205, "TQ205", FindingSeverity::kWarning, "unreachable-statement",
     "No label stands between an unconditional transfer and this statement.",
     "statement cannot be reached: no label stands between it and the transfer of control before "
     "it", nullptr,
     "GOTO DONE\nMESSAGE \"never shown\"\nDONE:",
     {{FindingKind::kUnreachableStatement, "WARNING: Cannot reach this statement without a label"}},
     nullptr},
    {FindingCode::TQ301, "TQ301", FindingSeverity::kWarning, "overlapped-domain",
     "A closing statement does not match the innermost open domain.",
     "{keyword} does not close the innermost domain, the {domain} (it closes with {closer})",
     nullptr,
     "DO\n  INC N1\nENDWHILE",
     {{FindingKind::kOverlappedDomain, "WARNING: Overlapped domain"}},
     ".......  Current domain is {word} starting: {start}"},
    {FindingCode::TQ302, "TQ302", FindingSeverity::kWarning, "nothing-to-close",
     "A closing statement finds no open domain.",
     "{keyword} finds no open domain to close", nullptr,
     "MESSAGE \"hello\"\nENDIF",
     {{FindingKind::kDomainUnderflow, "WARNING: DO/FOR/IF/SWITCH/WHILE stack underflow"}}, nullptr},
    {FindingCode::TQ303, "TQ303", FindingSeverity::kWarning, "domains-too-deep",
     "More than 20 domains are open at once.",
     "{keyword} opens more than 20 nested domains", nullptr,
     "DO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO",
     {{FindingKind::kDomainOverflow, "WARNING: DO/FOR/IF/SWITCH/WHILE stack overflow"}}, nullptr},
    {FindingCode::TQ304, "TQ304", FindingSeverity::kWarning, "unclosed-domain",
     "A domain is still open at the end of the file.",
     "{domain} domain is never closed: {closer} is missing", nullptr,
     "IF N1 EQ 1\n  MESSAGE \"one\"",
     {{FindingKind::kIncompleteDomain, "WARNING: Incomplete {listed} domain starting: {start}"}},
     nullptr},
    {FindingCode::TQ401, "TQ401", FindingSeverity::kError, "variable-out-of-range",
     "A variable number is outside its bank: N0-N99, S0-S29, V0-V99.",
     "variable {variable} out of range: {bank} variables are {first} to {last}", nullptr,
     "S1 = S30",
     {{FindingKind::kInvalidVariableNumber, "Invalid variable number"}}, nullptr},
    {FindingCode::TQ501, "TQ501", FindingSeverity::kWarning, "lf-line-ends",
     "Lines end with LF alone, which the DOS host does not take as a line end.",
     "line ends with LF alone: the DOS host reads such a file as one line; convert it with sed -i "
     "'s/\\r*$/\\r/' {file}", nullptr,
     "; written by a Linux editor\nMESSAGE \"hello\"",
     {}, nullptr},
    {FindingCode::TQ502, "TQ502", FindingSeverity::kNote, "long-line",
     "A line is longer than 256 characters; the rest is read as a line of its own.",
     "line is longer than 256 characters: from here the DOS host reads a line of its own", nullptr,
     "MESSAGE "
     "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"",
     {}, nullptr},
    {FindingCode::TQ503, "TQ503", FindingSeverity::kWarning, "unknown-disable-code",
     "A taviq-check comment names a code that does not exist.",
     "unknown code {code} in a taviq-check comment",
     "malformed taviq-check comment: write \"disable=\" and the codes, as in \"* taviq-check: "
     "disable=TQ201,TQ205\"",
     "* taviq-check: disable=TQ999\nMESSAGE \"hello\"",
     {}, nullptr},
    {FindingCode::TQ901, "TQ901", FindingSeverity::kWarning, "malformed-token-vector",
     "The parse left a token vector the checks cannot read.",
     "malformed token vector ({classic})", nullptr,
     nullptr,
     {{FindingKind::kUnrecognizedTvect, "Unrecognized TVECT returned"},
      {FindingKind::kUnrecognizedLabel, "Unrecognized TVECT for a label"},
      {FindingKind::kUnrecognizedVariable, "Unrecognized TVECT variable"}},
     nullptr},
};
// clang-format on

inline constexpr std::size_t kFindingCodes = std::size(kFindingTable);

[[nodiscard]] constexpr bool finding_table_in_order(std::span<const FindingEntry> table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (static_cast<std::size_t>(table[i].code) != i) return false;
  }
  return true;
}
static_assert(finding_table_in_order(kFindingTable), "kFindingTable entry i must be code i");

[[nodiscard]] constexpr const FindingEntry& finding_entry(FindingCode code) {
  return kFindingTable[static_cast<std::size_t>(code) % kFindingCodes];
}

// The entry and the classic text taviq prints for a kind of finding (the first entry
// that names the kind), or null for an event and a kind taviq has no text for.
struct ClassicOf {
  const FindingEntry* entry;
  const char* text;
};
[[nodiscard]] constexpr ClassicOf classic_of(FindingKind kind) {
  for (const FindingEntry& entry : kFindingTable) {
    for (const ClassicText& classic : entry.classic) {
      if (classic.text != nullptr && classic.kind == kind) return {&entry, classic.text};
    }
  }
  return {nullptr, nullptr};
}
