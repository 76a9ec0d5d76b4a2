// The output writer's name tables used by token strip: the variable names and the
// operand keywords. What the writer does per statement and SET option (words to cut,
// characters the token replaces) is in the statement catalogue, grammar/statements.h.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// Name tables: length-prefixed names (a count byte, then the characters) one
// after the other. A search walks them in order and the first match wins, so
// the two-digit variable names stand before the one-digit names they begin with.
inline constexpr uint8_t kNNames = 100;           // "N99", "N98" ... "N0"
inline constexpr uint8_t kVNames = 100;           // "V99", "V98" ... "V0"
inline constexpr uint8_t kSNames = 30;            // "S29", "S28" ... "S0"
inline constexpr uint8_t kOperandKeywords = 121;  // option and condition keywords
extern const std::span<const uint8_t> kNNameTable;
extern const std::span<const uint8_t> kVNameTable;
extern const std::span<const uint8_t> kSNameTable;
extern const std::span<const uint8_t> kOperandKeywordTable;
