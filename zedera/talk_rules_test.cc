// Pins the shape of the built-in tables, read from their bytes: records per letter,
// total bytes, index entries, the phoneme table and the one record with unused bytes.
// A change to talk.rules that alters any of these must change this test too.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "zedera/talk.h"

namespace {

TEST(Rules, TableShape) {
  const std::span<const uint8_t> bytes = rules_bytes();
  const RulesLayout& layout = rules_layout();
  EXPECT_EQ(bytes.size(), 4696u);
  EXPECT_EQ(layout.letter_index, 0);
  EXPECT_EQ(layout.digit_index, 52);
  EXPECT_EQ(layout.phoneme_table, 72);

  // The phoneme table: 49 entries, their driver codes in order.
  std::vector<std::string> codes;
  size_t at = layout.phoneme_table;
  while (at < layout.letter_records) {
    const size_t name = bytes[at];
    const size_t code = bytes[at + 1 + name];
    codes.emplace_back(bytes.begin() + static_cast<long>(at + 2 + name),
                       bytes.begin() + static_cast<long>(at + 2 + name + code));
    at += 2 + name + code;
  }
  EXPECT_EQ(at, layout.letter_records);
  const std::vector<std::string> want_codes{
      "AA", "AE", "AH", "AO", "AX", "EH", "ER", "IH", "IX", "IY", "OH", "UH", "AY",
      "AW", "EY", "OW", "UW", "B",  "/C", "CH", "DH", "D",  "F",  "G",  "/H", "J",
      "K",  "L",  "M",  "NX", "N",  "P",  "R",  "SH", "S",  "TH", "T",  "V",  "WH",
      "W",  "Y",  "ZH", "Z",  "DX", "Q",  "RX", "LX", "QX", " "};
  EXPECT_EQ(codes, want_codes);

  // Letter records: walked by their length words up to the end word; each letter's
  // index entry leads to its first record.
  const std::array<int, kLetterCount> want_per_letter{
      27, 14, 25, 12, 30, 5, 18, 8, 17, 2, 3, 5, 11, 10, 41, 7, 3, 4, 16, 18, 10, 3, 13, 3, 5, 3};
  std::array<int, kLetterCount> per_letter{};
  int with_unused = 0;
  std::string unused_pattern;
  at = layout.letter_records;
  char previous = 'A' - 1;
  while (read_word(bytes, at) != 0) {
    const uint16_t length = read_word(bytes, at);
    const size_t n = bytes[at + 2];
    const char first = static_cast<char>(bytes[at + 3]);
    ASSERT_GE(first, 'A');
    ASSERT_LE(first, 'Z');
    if (first != previous) {
      EXPECT_EQ(read_word(bytes, layout.letter_index + 2u * static_cast<size_t>(first - 'A')), at);
      EXPECT_EQ(first, previous + 1);
      previous = first;
    }
    ++per_letter[static_cast<size_t>(first - 'A')];
    const size_t m = bytes[at + 3 + n];
    size_t end = at + 4 + n + m;
    while (read_word(bytes, end) != 0) end += 2;
    end += 2;
    if (end != at + length) {
      ++with_unused;
      unused_pattern = std::string(bytes.begin() + static_cast<long>(at + 3),
                                   bytes.begin() + static_cast<long>(at + 3 + n)) +
                       " +" + std::to_string(at + length - end);
    }
    at += length;
  }
  EXPECT_EQ(per_letter, want_per_letter);
  EXPECT_EQ(with_unused, 1);
  EXPECT_EQ(unused_pattern, "LEAD +2");
  EXPECT_EQ(at, layout.end_word);

  // Digit records follow the end word; the digit index leads to each in turn.
  at += 2;
  EXPECT_EQ(at, layout.digit_records);
  for (size_t digit = 0; digit < kDigitCount; ++digit) {
    EXPECT_EQ(read_word(bytes, layout.digit_index + 2 * digit), at);
    EXPECT_EQ(bytes[at + 3], '0' + digit);
    EXPECT_EQ(bytes[at + 5], 0);  // the no-condition context
    at += read_word(bytes, at);
  }
  EXPECT_EQ(at, bytes.size());
}

}  // namespace
