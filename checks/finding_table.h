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
  // The explanation taviq-check --explain and the docs give beyond the summary: why
  // the finding matters, and how to make it go away by changing the script.
  const char* why;
  const char* fix;
  // What the message gains when a misspelt word has a close spelling, with
  // {message} and {suggestion}; null for a code that never suggests one.
  const char* hint;
};

// clang-format off
inline constexpr FindingEntry kFindingTable[] = {
    {FindingCode::TQ101, "TQ101", FindingSeverity::kError, "syntax-error",
     "The line does not fit the script grammar.",
     "syntax error: {unexpected}", nullptr,
     "MESSAGE \"hello\" world",
     {{FindingKind::kSyntaxError, "Syntax error"}}, nullptr,
     "taviq stops at the first syntax error of a line and does not write the line; with a syntax "
     "error the run fails and, unless /K is given, the output file is deleted.",
     "Write the statement as the grammar has it: check the keyword's spelling, the operands and "
     "their order, and the quotes around strings. Where a keyword is close to one of the "
     "catalogue, the message names it.",
     "{message}; did you mean {suggestion}?"},
    {FindingCode::TQ102, "TQ102", FindingSeverity::kError, "rejected-option",
     "The SET option is recognised and rejected by the grammar.",
     "option rejected: the grammar refuses this SET option (GFAIL encountered)", nullptr,
     "SET HOST",
     {{FindingKind::kSyntaxError, "Syntax error"}}, nullptr,
     "taviq refuses the line, so the option is never set and the run fails.",
     "Leave the option out, or use the option that does what was meant.",
     nullptr},
    {FindingCode::TQ103, "TQ103", FindingSeverity::kError, "statement-too-deep",
     "The statement nests too deeply for the parser's budget.",
     "statement nests too deeply for the parser (stack overflow)", nullptr,
     "N1 = ((((((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))))))))",
     {{FindingKind::kSyntaxError, "Syntax error"}}, nullptr,
     "The parser gives up on the line, so taviq reports a syntax error and drops it.",
     "Split the expression: compute a part into a variable first and use the variable.",
     nullptr},
    {FindingCode::TQ104, "TQ104", FindingSeverity::kError, "statement-too-long",
     "The statement's tokens do not fit the 256-byte token vector; taviq drops the line.",
     "statement too long: its tokens do not fit the 256-byte token vector",
     "statement too long: its tokens overflow the 256-byte token vector, so the line is dropped "
     "(Unrecognized TVECT returned)",
     "IF N1 EQ 1 AND N2 EQ 2 AND N3 EQ 3 AND N4 EQ 4 AND N5 EQ 5 AND N6 EQ 6 AND N7 EQ 7 AND N8 EQ "
     "8 AND ZERO 1 AND ZERO 1 AND ZERO 1 GOTO ABCDEFGH",
     {{FindingKind::kSyntaxError, "Syntax error"}}, nullptr,
     "taviq drops the line without running it: the statement is lost from the output.",
     "Split the statement in two, e.g. an IF with fewer conditions whose body tests the rest.",
     nullptr},
    {FindingCode::TQ105, "TQ105", FindingSeverity::kError, "parser-failure",
     "The parser failed for an internal reason.",
     "the parser failed: the grammar table is invalid",
     "the parser failed for an unknown reason",
     nullptr,
     {{FindingKind::kSyntaxError, "Syntax error"}}, nullptr,
     "The grammar table or the parser is at fault, not the script; the line is dropped.",
     "Report the line and the taviq-check version; the script may be fine.",
     nullptr},
    {FindingCode::TQ201, "TQ201", FindingSeverity::kWarning, "undefined-label",
     "A jump names a label that no line defines.",
     "undefined label {label}", nullptr,
     "GOSUB HELLO\nGOTO HELLO",
     {{FindingKind::kUndefinedLabel, "WARNING: Undefined label: {name}"}}, nullptr,
     "A jump to a label no line defines fails when the script runs, at the moment it is taken.",
     "Define the label on a line of its own (HELLO:), or correct the name in the jump.",
     nullptr},
    {FindingCode::TQ202, "TQ202", FindingSeverity::kWarning, "duplicate-label",
     "A label is defined a second time; jumps go to the first definition.",
     "duplicate label {label}: first defined on line {line}", "duplicate label {label}",
     "START:\nMESSAGE \"again\"\nSTART:",
     {{FindingKind::kDuplicateLabel, "WARNING: Duplicate label"}}, nullptr,
     "Every jump goes to the first definition, so the code after the second one is reached only by "
     "falling into it.",
     "Rename one of the two labels and the jumps that mean it.",
     nullptr},
    {FindingCode::TQ203, "TQ203", FindingSeverity::kWarning, "label-in-domain",
     "A label stands inside an IF, ELSE, DO, WHILE, FOR, SWITCH or CASE domain.",
     "label {label} is inside the {domain}", nullptr,
     "DO\nAGAIN:\n  INC N1\nUNTIL N1 EQ 3",
     {{FindingKind::kLabelInDomain, "WARNING: Label in {word} domain starting: {start}"}}, nullptr,
     "A jump to a label inside a domain enters the domain without its opening statement, and the "
     "domain stack is then wrong.",
     "Move the label outside the domain, or use the domain's own loop (DO ... UNTIL) instead of a "
     "jump.",
     nullptr},
    {FindingCode::TQ204, "TQ204", FindingSeverity::kWarning, "jump-into-domain",
     "A jump from outside a domain goes to a label inside it.",
     "{keyword} jumps into the {domain}: label {label} is defined inside it on line {line}", nullptr,
     "GOTO INSIDE\nWHILE N1 LT 3\nINSIDE:\n  INC N1\nENDWHILE",
     {}, nullptr,
     "The jump skips the domain's opening statement, so the closing statement finds the wrong "
     "domain open.",
     "Jump to a label outside the domain, before its opening statement.",
     nullptr},
    {FindingCode::TQ205, "TQ205", FindingSeverity::kWarning, "unreachable-statement",
     "No label stands between an unconditional transfer and this statement.",
     "statement cannot be reached: no label stands between it and the transfer of control before "
     "it", nullptr,
     "GOTO DONE\nMESSAGE \"never shown\"\nDONE:",
     {{FindingKind::kUnreachableStatement, "WARNING: Cannot reach this statement without a label"}},
     nullptr,
     "The statement never runs; often a label is missing or the transfer before it was not meant "
     "to be unconditional.",
     "Put a label before the statement and jump to it, or remove the statement.",
     nullptr},
    {FindingCode::TQ301, "TQ301", FindingSeverity::kWarning, "overlapped-domain",
     "A closing statement does not match the innermost open domain.",
     "{keyword} does not close the innermost domain, the {domain} (it closes with {closer})",
     nullptr,
     "DO\n  INC N1\nENDWHILE",
     {{FindingKind::kOverlappedDomain, "WARNING: Overlapped domain"}},
     ".......  Current domain is {word} starting: {start}",
     "The domains no longer nest, so the loop or branch ends somewhere other than where it looks.",
     "Close the innermost domain first, with the closer the message names.",
     nullptr},
    {FindingCode::TQ302, "TQ302", FindingSeverity::kWarning, "nothing-to-close",
     "A closing statement finds no open domain.",
     "{keyword} finds no open domain to close", nullptr,
     "MESSAGE \"hello\"\nENDIF",
     {{FindingKind::kDomainUnderflow, "WARNING: DO/FOR/IF/SWITCH/WHILE stack underflow"}}, nullptr,
     "A closing statement with nothing to close is a leftover, or its opening statement is "
     "missing.",
     "Remove the closer, or add the statement that opens its domain.",
     nullptr},
    {FindingCode::TQ303, "TQ303", FindingSeverity::kWarning, "domains-too-deep",
     "More than 20 domains are open at once.",
     "{keyword} opens more than 20 nested domains", nullptr,
     "DO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO\nDO",
     {{FindingKind::kDomainOverflow, "WARNING: DO/FOR/IF/SWITCH/WHILE stack overflow"}}, nullptr,
     "taviq follows 20 open domains at most; the deeper ones are not followed, so their closers "
     "are checked against the wrong domain.",
     "Move the innermost part into a subroutine (GOSUB ... RETURN).",
     nullptr},
    {FindingCode::TQ304, "TQ304", FindingSeverity::kWarning, "unclosed-domain",
     "A domain is still open at the end of the file.",
     "{domain} domain is never closed: {closer} is missing", nullptr,
     "IF N1 EQ 1\n  MESSAGE \"one\"",
     {{FindingKind::kIncompleteDomain, "WARNING: Incomplete {listed} domain starting: {start}"}},
     nullptr,
     "The domain runs to the end of the file, so the statements after it are all inside it.",
     "Add the closing statement the message names where the domain should end.",
     nullptr},
    {FindingCode::TQ401, "TQ401", FindingSeverity::kError, "variable-out-of-range",
     "A variable number is outside its bank: N0-N99, S0-S29, V0-V99.",
     "variable {variable} out of range: {bank} variables are {first} to {last}", nullptr,
     "S1 = S30",
     {{FindingKind::kInvalidVariableNumber, "Invalid variable number"}}, nullptr,
     "taviq reports an error for the line: each bank has a fixed number of variables, and there is "
     "no variable of that number.",
     "Use a variable inside the bank's range.",
     nullptr},
    {FindingCode::TQ501, "TQ501", FindingSeverity::kWarning, "lf-line-ends",
     "Lines end with LF alone, which the DOS host does not take as a line end.",
     "line ends with LF alone: the DOS host reads such a file as one line; convert it with sed -i "
     "'s/\\r*$/\\r/' {file}", nullptr,
     "; written by a Linux editor\nMESSAGE \"hello\"",
     {}, nullptr,
     "The DOS host ends a line only at CR, so it reads the whole file as one long line.",
     "Convert the line ends to CR LF with the sed command the message gives, or set the editor to "
     "write DOS line ends.",
     nullptr},
    {FindingCode::TQ502, "TQ502", FindingSeverity::kNote, "long-line",
     "A line is longer than 256 characters; the rest is read as a line of its own.",
     "line is longer than 256 characters: from here the DOS host reads a line of its own", nullptr,
     "MESSAGE "
     "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"",
     {}, nullptr,
     "taviq reads only 256 characters at a time, so the rest of the line is parsed as a line of "
     "its own.",
     "Shorten the line, e.g. split a long string over two statements.",
     nullptr},
    {FindingCode::TQ503, "TQ503", FindingSeverity::kWarning, "unknown-disable-code",
     "A taviq-check comment names a code that does not exist.",
     "unknown code {code} in a taviq-check comment",
     "malformed taviq-check comment: write \"disable=\" and the codes, as in \"* taviq-check: "
     "disable=TQ201,TQ205\"",
     "* taviq-check: disable=TQ999\nMESSAGE \"hello\"",
     {}, nullptr,
     "A misspelt code in a disable comment silences nothing, so the finding meant to be silenced "
     "still shows.",
     "Correct the code; taviq-check --explain CODE shows what a code means.",
     nullptr},
    {FindingCode::TQ901, "TQ901", FindingSeverity::kWarning, "malformed-token-vector",
     "The parse left a token vector the checks cannot read.",
     "malformed token vector ({classic})", nullptr,
     nullptr,
     {{FindingKind::kUnrecognizedTvect, "Unrecognized TVECT returned"},
      {FindingKind::kUnrecognizedLabel, "Unrecognized TVECT for a label"},
      {FindingKind::kUnrecognizedVariable, "Unrecognized TVECT variable"}},
     nullptr,
     "The checks cannot read what the parser gave, so they skip the line; the grammar table is at "
     "fault, not the script.",
     "Report the line and the taviq-check version.",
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
