// Semantic checks on a parsed line's TVECT: labels and unreachable statements,
// control-structure domains, variable numbers; and their end-of-run listings.
// They read the compiler's TVECT and line counter and report through messages.h.
#pragma once

#include <array>
#include <cstdint>

// Labels.
void CHECK_LABEL_DEFINITION();  // line with statement code 0
void CHECK_LABEL_REFERENCE();   // GOTO, GOSU, ON, WOPE
void MARK_UNREACHABLE();
void LIST_UNDEFINED_LABELS();
// Set after an unconditional transfer outside every domain; the statement loop
// tests and clears it.
extern uint8_t unreachable_flag;

// Domains.
void CHECK_DOMAINS();  // every statement line
void LIST_INCOMPLETE_DOMAINS();

// Variables.
void CHECK_VARIABLES();  // every statement line
void REPORT_VARIABLES();

// Back to the state at program start (the label table, domain stack and usage
// tables emptied, the flag cleared); the compiler calls it before every run.
void reset_checks();

// ---- The tables behind the checks, and the steps the checks are built from ----

// The label table: names in the order first met, by definition or by reference.
inline constexpr uint16_t kLabelCapacity = 6553;  // the most 10-byte entries in 64 KB
inline constexpr uint16_t kLabelNameChars = 8;
inline constexpr uint16_t kLabelUndefined = 0xFFFF;  // line of a name only referenced so far

using LabelName = std::array<uint8_t, kLabelNameChars>;  // blank-padded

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
[[nodiscard]] bool COLLECT_LABEL_NAME(uint16_t offset);
// Exact 8-byte search from the first entry; gives the entry's index and line.
[[nodiscard]] bool FIND_LABEL(const LabelName& name, uint16_t* index, uint16_t* line);
// Appends an entry; a full table ignores the name without a word.
void ADD_LABEL(const LabelName& name, uint16_t line);
void SET_LABEL_LINE(uint16_t index, uint16_t line);

// The domain stack, innermost last.
inline constexpr uint16_t kDomainCapacity = 100;
inline constexpr uint16_t kDomainNestingLimit = 20;  // opening one more warns

enum class DomainType : uint8_t { IF = 0, ELSE, DO, WHILE, FOR, SWITCH, CASE };

struct DomainEntry {
  DomainType type;
  uint16_t start_line;
};

extern std::array<DomainEntry, kDomainCapacity> domain_stack;
extern uint16_t domain_depth;

// Warns from the 21st open domain on; records the domain while there is room.
void PUSH_DOMAIN(DomainType type);
// False, after the underflow warning, when no domain is open.
[[nodiscard]] bool CHECK_DOMAIN_OPEN();
// The overlap warning and the uncounted "Current domain" line for the innermost domain.
void REPORT_OVERLAP();

// The usage tables, 0xFF for each variable a statement has used.
inline constexpr uint16_t kNumericVars = 100;  // N0 to N99
inline constexpr uint16_t kStringVars = 30;    // S0 to S29
inline constexpr uint16_t kDynamicVars = 100;  // V0 to V99

extern std::array<uint8_t, kNumericVars> numeric_used;
extern std::array<uint8_t, kStringVars> string_used;
extern std::array<uint8_t, kDynamicVars> dynamic_used;
