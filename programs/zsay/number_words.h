// English words for numbers: cardinals, ordinals, years and digit strings, as the
// normaliser puts them in place of figures. Words are separated by single blanks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Cardinals are spelled up to this value; larger numbers are read digit by digit.
inline constexpr uint64_t kLargestCardinal = 999'999'999'999'999ull;

// "one hundred twenty three"; "zero" for 0. Values above kLargestCardinal are read
// digit by digit.
std::string cardinal_words(uint64_t value);
// "first", "twenty second", "one hundredth".
std::string ordinal_words(uint64_t value);
// A year as it is said: 1999 "nineteen ninety nine", 1905 "nineteen oh five", 1900
// "nineteen hundred", 2005 "two thousand five", 2024 "twenty twenty four". Only
// 1010 to 1999 and 2010 to 2099 are read in pairs; every other value as a cardinal.
std::string year_words(uint64_t value);
// Each digit on its own: "007" "zero zero seven". Characters other than digits are
// left out.
std::string digit_words(std::string_view digits);
// The plural of the last word: "ninety" "nineties", "hundred" "hundreds".
std::string plural_of_last_word(std::string words);
