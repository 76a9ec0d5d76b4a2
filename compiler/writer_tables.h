// The output writer's constant tables: per statement code and per SET sub-code,
// how many leading words are keywords to cut to four characters and how many
// leading characters the statement token replaces; the variable-name tables and
// the operand keyword table used by token strip.
#pragma once

#include <array>
#include <cstdint>
#include <span>

inline constexpr uint16_t kStatementTableSize = 178;  // statement codes 0-177
inline constexpr uint16_t kSetTableSize = 109;        // SET sub-codes 0-108
inline constexpr uint16_t kSetStatementCode = 141;

// Indexed by statement code: leading words to cut to 4 characters (0-3), and
// characters the statement token replaces in token strip (0, 3, 4 or 5).
extern const std::array<uint8_t, kStatementTableSize> kWordCountTable;
extern const std::array<uint8_t, kStatementTableSize> kKeywordLengthTable;
// The same for SET (statement code 141), indexed by its sub-code: word counts 0,
// 2 or 3; keyword lengths 0, 7, 8 or 9 (SET, its option and their blanks).
extern const std::array<uint8_t, kSetTableSize> kSetWordCountTable;
extern const std::array<uint8_t, kSetTableSize> kSetKeywordLengthTable;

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
