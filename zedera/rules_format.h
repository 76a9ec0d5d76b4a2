// Byte layouts of the built-in pronunciation tables: the phoneme table, the rule
// records, the end word and the two indexes. Their contents are in talk.rules, which
// generators/rulesasm turns into bytes at build time; the translator reads them (talk.cc).
#pragma once

#include <array>
#include <cstdint>
#include <span>

// All references are 16-bit offsets from the start of the table bytes; every
// multi-byte number is little-endian. The bytes stand in this order:
//
//   letter index    26 u16 references, A-Z, to each letter's first record
//   digit index     10 u16 references, 0-9, to each digit's record
//   phoneme table   49 entries, one after another:
//                     [0] name length N (1-5), [1] N name bytes,
//                     [1+N] code length C (1-2), [2+N] C driver code bytes
//   letter records  grouped by letter A-Z, each letter's in priority order:
//                     [0] u16 record length (distance to the next record)
//                     [2] pattern length n (1-6), [3] n pattern letters
//                     [3+n] context length m, [4+n] m context bytes
//                     [4+n+m] u16 phoneme references (0-4), then a u16 0
//                     then unused bytes up to the record length
//   end word        a u16 0 where the next record's length would be
//   digit records   "0" to "9", same layout, pattern the single digit, context 0
//
// A phoneme entry never stands at offset 0, since a reference of 0 ends a list.

// Context bytes, tested in stored order at the position after the pattern.
//
//  Byte  Digit  Test
//   0     -     (first byte only) no condition
//   1     1     no letter A-Z comes next (or the word ends); the rule matches at once
//   2     2     one or more consonants come next; all of them are consumed
//   3     3     one or more vowels come next; all of them are consumed
//   4     4     the character before the pattern is not a letter; nothing is consumed
//   5     5     exactly one consonant comes next and is consumed
//  'A'-'Z'      that letter comes next and is consumed
enum class Context : uint8_t {
  NONE = 0,
  WORD_END = 1,
  CONSONANTS = 2,
  VOWELS = 3,
  WORD_START = 4,
  ONE_CONSONANT = 5,
};

struct ContextCode {
  Context code;
  char digit;  // how talk.rules writes it
};
inline constexpr std::array kContextCodes{
    ContextCode{Context::NONE, '-'},       ContextCode{Context::WORD_END, '1'},
    ContextCode{Context::CONSONANTS, '2'}, ContextCode{Context::VOWELS, '3'},
    ContextCode{Context::WORD_START, '4'}, ContextCode{Context::ONE_CONSONANT, '5'},
};
[[nodiscard]] constexpr bool context_codes_in_order() {
  for (size_t i = 0; i < kContextCodes.size(); ++i) {
    if (static_cast<size_t>(kContextCodes[i].code) != i) return false;
    if (i > 0 && kContextCodes[i].digit != static_cast<char>('0' + i)) return false;
  }
  return true;
}
static_assert(context_codes_in_order());

inline constexpr uint16_t kPhonemeCount = 49;
inline constexpr uint16_t kLetterCount = 26;
inline constexpr uint16_t kDigitCount = 10;
inline constexpr uint8_t kMaxPatternLength = 6;
inline constexpr uint8_t kMaxContextLength = 3;
inline constexpr uint8_t kMaxPhonemeReferences = 4;
inline constexpr uint8_t kMaxPhonemeNameLength = 5;
inline constexpr uint8_t kMaxDriverCodeLength = 2;

// Where each part of the table bytes begins.
struct RulesLayout {
  uint16_t letter_index;
  uint16_t digit_index;
  uint16_t phoneme_table;
  uint16_t letter_records;
  uint16_t end_word;
  uint16_t digit_records;
  uint16_t size;  // all bytes
};

[[nodiscard]] constexpr uint16_t read_word(std::span<const uint8_t> bytes, size_t offset) {
  if (offset + 1 >= bytes.size()) return 0;
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}
