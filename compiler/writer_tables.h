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

// A name table's names grouped by their first character (a letter as its capital),
// each group in the table's order: a search need walk only the group of the
// character it stands on to find the first name that matches. Empty names are left
// out (they never match).
struct NameIndex {
  static constexpr size_t kMaxNames = 128;
  std::array<uint8_t, 257> group_start;     // group c: entries [start[c], start[c + 1])
  std::array<uint16_t, kMaxNames> at;       // an entry's count byte in the table
  std::array<uint8_t, kMaxNames> position;  // its position in the table, from 1
};
extern const NameIndex kOperandKeywordIndex;
