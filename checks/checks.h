// Semantic checks on a parsed line's TVECT: labels and unreachable statements,
// control-structure domains, variable numbers; and their end-of-run listings. Each
// check reads the line it is given and hands what it finds to the caller's sink
// (findings.h); only the variable report prints, through DOS.
#pragma once

#include <array>
#include <cstdint>

#include "checks/findings.h"

// Every check of one parsed line, in taviq's order. A label line (code 0) defines its
// label and ends an unreachable stretch; any other statement is first tested for
// being unreachable, then goes through the domain and the variable checks. Comment
// lines (0xFFFF) and a TVECT too short for a head are left alone.
void CHECK_LINE(const ParsedLine& line, FindingSink& sink);

// Labels.
void CHECK_LABEL_DEFINITION(const ParsedLine& line, FindingSink& sink);  // statement code 0
void CHECK_LABEL_REFERENCE(const ParsedLine& line, FindingSink& sink);   // GOTO, GOSU, ON, WOPE
// Sets the unreachable flag outside every domain, with the event kFlowEnded.
void MARK_UNREACHABLE(const ParsedLine& line, FindingSink& sink);
// Reports the first statement after an unconditional transfer and clears the flag.
void CHECK_REACHABLE(const ParsedLine& line, FindingSink& sink);
void LIST_UNDEFINED_LABELS(FindingSink& sink);
// Set after an unconditional transfer outside every domain; a label line clears it.
extern uint8_t unreachable_flag;

// Domains.
void CHECK_DOMAINS(const ParsedLine& line, FindingSink& sink);  // every statement line
void LIST_INCOMPLETE_DOMAINS(FindingSink& sink);                // empties the stack

// Variables.
void CHECK_VARIABLES(const ParsedLine& line, FindingSink& sink);  // every statement line
void REPORT_VARIABLES();  // prints the used variables of each bank

// Back to the state at program start: each file empties its own tables, and
// reset_checks() calls the three.
void reset_labels();
void reset_domains();
void reset_variables();
void reset_checks();

// ---- The tables behind the checks, and the steps the checks are built from ----

// The label table: names in the order first met, by definition or by reference.
inline constexpr uint16_t kLabelCapacity = 6553;     // the most 10-byte entries in 64 KB
inline constexpr uint16_t kLabelUndefined = 0xFFFF;  // line of a name only referenced so far

struct LabelEntry {
  LabelName name;
  uint16_t line;  // defining line, or kLabelUndefined
};

extern std::array<LabelEntry, kLabelCapacity> label_table;
extern uint16_t label_count;
extern LabelName label_name;  // filled by COLLECT_LABEL_NAME

// Fills label_name with blanks, then takes one character from each one-value
// KEYWORD token (0x05 0x01 ch 0x00) from the TVECT offset on, at most 8. Ends with
// success at the TVECT's end or after 8 characters; fails on any other token,
// including one cut short by the TVECT's end.
[[nodiscard]] bool COLLECT_LABEL_NAME(std::span<const uint8_t> tvect, uint16_t offset);
// Exact 8-byte search from the first entry; gives the entry's index and line.
[[nodiscard]] bool FIND_LABEL(const LabelName& name, uint16_t* index, uint16_t* line);
// Appends an entry; a full table ignores the name without a word.
void ADD_LABEL(const LabelName& name, uint16_t line);
void SET_LABEL_LINE(uint16_t index, uint16_t line);

// The domain stack, innermost last.
inline constexpr uint16_t kDomainCapacity = 100;
inline constexpr uint16_t kDomainNestingLimit = 20;  // opening one more warns

extern std::array<DomainEntry, kDomainCapacity> domain_stack;
extern uint16_t domain_depth;

// Warns from the 21st open domain on; records the domain, opened on `line`, while
// there is room, with the event kDomainOpened.
void PUSH_DOMAIN(DomainType type, const ParsedLine& line, FindingSink& sink);
// False, after the underflow finding, when no domain is open.
[[nodiscard]] bool CHECK_DOMAIN_OPEN(const ParsedLine& line, FindingSink& sink);
// The overlap finding, with the innermost domain.
void REPORT_OVERLAP(const ParsedLine& line, FindingSink& sink);

// The usage tables, 0xFF for each variable a statement has used.
inline constexpr uint16_t kNumericVars = 100;  // N0 to N99
inline constexpr uint16_t kStringVars = 30;    // S0 to S29
inline constexpr uint16_t kDynamicVars = 100;  // V0 to V99

extern std::array<uint8_t, kNumericVars> numeric_used;
extern std::array<uint8_t, kStringVars> string_used;
extern std::array<uint8_t, kDynamicVars> dynamic_used;
