// The output writer's name tables: the variable names and the operand keywords.
#include "compiler/writer_tables.h"

#include <string_view>

namespace {

// Packs names into the length-prefixed form.
template <size_t kCount>
constexpr size_t packed_size(const std::array<std::string_view, kCount>& names) {
  // One count byte per name besides its characters, so the four names ON, OFF, BLAC and BROW need
  // 3 + 4 + 5 + 5 = 17 bytes.
  size_t size = 0;
  for (std::string_view name : names) size += 1 + name.size();
  return size;
}

// kSize has to be packed_size of the same names. A smaller array stops the compile at the first
// store past its end; a larger one leaves zero bytes, which a table walk counts as empty names.
template <size_t kSize, size_t kCount>
constexpr std::array<uint8_t, kSize> pack_names(const std::array<std::string_view, kCount>& names) {
  std::array<uint8_t, kSize> bytes{};
  size_t at = 0;
  for (std::string_view name : names) {
    bytes[at++] = static_cast<uint8_t>(name.size());
    for (char ch : name) bytes[at++] = static_cast<uint8_t>(ch);
  }
  return bytes;
}

// A variable-name table: the letter with the numbers count-1 down to 0 in decimal.
constexpr size_t variable_table_size(uint8_t count) {
  size_t size = 0;
  // A count byte, the letter and one or two digits: 100 names take 10 * 3 + 90 * 4 = 390 bytes.
  // The sum has to agree with what variable_names stores.
  for (unsigned number = 0; number < count; ++number) size += number < 10 ? 3 : 4;
  return size;
}

template <uint8_t kCount>
constexpr std::array<uint8_t, variable_table_size(kCount)> variable_names(char letter) {
  std::array<uint8_t, variable_table_size(kCount)> bytes{};
  size_t at = 0;
  // Counting down puts N12 before N1, so a walk that takes the first match finds the longer name.
  // Position is count - number: with 100 names N12 stands at 88 and its token byte is 168. The
  // counter is signed so that the loop can end below 0.
  for (int number = kCount - 1; number >= 0; --number) {
    bytes[at++] = number < 10 ? 2 : 3;
    bytes[at++] = static_cast<uint8_t>(letter);
    // Two digits are the most a name can have, so a count above 100 would store a wrong character
    // here.
    if (number >= 10) bytes[at++] = static_cast<uint8_t>('0' + number / 10);
    bytes[at++] = static_cast<uint8_t>('0' + number % 10);
  }
  return bytes;
}

constexpr auto kNNameBytes = variable_names<kNNames>('N');
constexpr auto kVNameBytes = variable_names<kVNames>('V');
constexpr auto kSNameBytes = variable_names<kSNames>('S');

// By position from 1; the token of a name is 256 - its position. "TEXT" stands
// twice: a search always stops at 6, so 43 is never reached.
// clang-format off
constexpr std::array<std::string_view, kOperandKeywords> kOperandNames = {
    "ON", "OFF", "BLAC", "BROW", "LTRE", "TEXT", "BLUE", "LTGR", "LTMA", "TCONTRAST",         // 1
    "GREE", "DKGR", "YELL", "CYAN", "LTBL", "WHIT", "RED", "LTGN", "DEFAULT", "MAGE",         // 11
    "LTCY", "CONTRAST", "CLOS", "SUSP", "RESU", "OPEN", "MARK", "ANSI", "TTY", "VIDT",        // 21
    "VT10", "VT52", "KERM", "XMOD", "WXMO", "RXMO", "YMOD", "ASCI", "CISB", "BYMO",           // 31
    "QUIC", "ZMOD", "TEXT", "BINA", "APPE", "ESCA", "SILE", "GOSU", "CLEA", "UNTI",           // 41
    "FOR", "NOT ", "FOUN", "CONN", "SUCCESS ", "FAILURE ", "LINK", "WAIT", "ERROR ", "FLAG",  // 51
    "EOF", "HITK", "MONO", "ZERO", "GT ", "LT ", "GE ", "LE ", "EQ ", "NE ",                  // 61
    "FIND", "ISFI", "ISDL", "NULL", "TRAC", "STRC", "ISSC", "FCAL", "RECE", "ALPH",           // 71
    "NUME", "SPEC", "PRIN", "XOFF", "ALLO", "OVER", "FULL", "FKEY", "AND ", "OR ",            // 81
    "XOR ", "N0", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8",                             // 91
    "N9", "S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8",                               // 101
    "S9", "NOT", "AND", "OR", "XOR", "CONT", "DEFA", "TCON", "SUCC", "FAIL", "ERRO",          // 111
};
// clang-format on

constexpr auto kOperandKeywordBytes = pack_names<packed_size(kOperandNames)>(kOperandNames);

// Names with a trailing blank carry exactly one, at the end, and no name is empty.
constexpr bool blanks_only_trailing(const std::array<std::string_view, kOperandKeywords>& names) {
  for (std::string_view name : names) {
    if (name.empty()) return false;
    // The last character is left out of the check, since a blank is allowed there. One is enough
    // to match compacted text, where a run of blanks outside quotes is at most one blank.
    for (size_t i = 0; i + 1 < name.size(); ++i)
      if (name[i] == ' ') return false;
  }
  return true;
}

constexpr int trailing_blank_names(const std::array<std::string_view, kOperandKeywords>& names) {
  int count = 0;
  for (std::string_view name : names) count += name.back() == ' ' ? 1 : 0;
  return count;
}

static_assert(blanks_only_trailing(kOperandNames));
static_assert(trailing_blank_names(kOperandNames) == 13);
// Both places are pinned because tokens come from positions: dropping the second TEXT would shift
// the token of each name after it.
static_assert(kOperandNames[5] == "TEXT" && kOperandNames[42] == "TEXT");
static_assert(kNNameBytes.size() == 390 && kSNameBytes.size() == 110);

// Has to fold as the lookup folds the line's character, or a name would land in a group that is
// not searched.
constexpr uint8_t capital(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch;
}

// The index of a well-formed table: every count byte followed by that many characters.
template <size_t kSize>
constexpr NameIndex index_names(const std::array<uint8_t, kSize>& bytes) {
  // Names are grouped by first character, and within a group they keep table order. The group of Y
  // holds YELL (13), then YMOD (37). Order decides matches: "OR " (90) comes before OR (114), so
  // the blank is taken into the token when there is one.
  NameIndex index{};
  size_t names = 0;
  for (unsigned first = 0; first < 256; ++first) {
    // A character that begins no name gets the same start as the next group, so its search loop
    // runs zero times.
    index.group_start[first] = static_cast<uint8_t>(names);
    size_t at = 0;
    for (unsigned position = 1; at < kSize; ++position, at += 1 + bytes[at]) {
      // An empty name is left out of the index but still uses up a position, as in LOOKUP_NAME's
      // walk.
      if (bytes[at] == 0 || capital(bytes[at + 1]) != first) continue;
      index.at[names] = static_cast<uint16_t>(at);
      index.position[names] = static_cast<uint8_t>(position);
      ++names;
    }
  }
  // Closes the group of character 255, whose end is read from entry 256.
  index.group_start[256] = static_cast<uint8_t>(names);
  return index;
}

static_assert(kOperandKeywords <= NameIndex::kMaxNames);

}  // namespace

// Its offsets point at count bytes in kOperandKeywordBytes, so they are valid only with
// kOperandKeywordTable, which views the same array.
constexpr NameIndex kOperandKeywordIndex = index_names(kOperandKeywordBytes);

constexpr std::span<const uint8_t> kNNameTable{kNNameBytes};
constexpr std::span<const uint8_t> kVNameTable{kVNameBytes};
constexpr std::span<const uint8_t> kSNameTable{kSNameBytes};
constexpr std::span<const uint8_t> kOperandKeywordTable{kOperandKeywordBytes};
