// Number words, built from three small tables: units, tens and the scales.
#include "programs/zsay/number_words.h"

#include <array>

namespace {

// Spells numbers by cutting them into groups of three digits and looking the parts up in tables.
// cardinal_words is the base: ordinal_words rewrites the end of its result, and year_words joins
// two of its results. append_word puts in the blanks, so a string under construction never starts
// or ends with one. Values above kLargestCardinal go to digit_words instead.
constexpr std::array<const char*, 20> kUnits = {
    "zero",     "one",     "two",     "three",     "four",     "five",    "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// Entries 0 and 1 are never read: tens are looked up only for values of 20 or more, and 10 to 19
// are in kUnits.
constexpr std::array<const char*, 10> kTens = {"",      "",      "twenty",  "thirty", "forty",
                                               "fifty", "sixty", "seventy", "eighty", "ninety"};
struct Scale {
  uint64_t value;
  const char* name;
};
// Must stay in falling order, because cardinal_words takes each scale from what the larger ones
// left.
constexpr std::array<Scale, 4> kScales = {
    Scale{1'000'000'000'000ull, "trillion"}, Scale{1'000'000'000ull, "billion"},
    Scale{1'000'000ull, "million"}, Scale{1'000ull, "thousand"}};

void append_word(std::string* words, std::string_view word) {
  if (!words->empty()) {
    *words += ' ';
  }
  *words += word;
}

// 1 to 999.
void append_below_thousand(std::string* words, uint64_t value) {
  if (value >= 100) {
    append_word(words, kUnits[value / 100]);
    append_word(words, "hundred");
    value %= 100;
  }
  // After the hundreds, 115 leaves 15 and skips this step for kUnits[15], while 142 leaves 42,
  // giving "forty" and then "two".
  if (value >= 20) {
    append_word(words, kTens[value / 10]);
    value %= 10;
  }
  if (value > 0) {
    append_word(words, kUnits[value]);
  }
}

}  // namespace

std::string cardinal_words(uint64_t value) {
  if (value > kLargestCardinal) {
    return digit_words(std::to_string(value));
  }
  if (value == 0) {
    return kUnits[0];
  }
  std::string words;
  for (const Scale& scale : kScales) {
    if (value >= scale.value) {
      // The quotient is at most 999: the limit above holds the trillions to three digits, and each
      // remainder is below the scale just used.
      append_below_thousand(&words, value / scale.value);
      append_word(&words, scale.name);
      value %= scale.value;
    }
  }
  if (value > 0) {
    append_below_thousand(&words, value);
  }
  return words;
}

std::string ordinal_words(uint64_t value) {
  std::string words = cardinal_words(value);
  const size_t blank = words.rfind(' ');
  const size_t start = blank == std::string::npos ? 0 : blank + 1;
  struct Irregular {
    std::string_view cardinal;
    std::string_view ordinal;
  };
  static constexpr Irregular kIrregular[] = {
      {"one", "first"},    {"two", "second"}, {"three", "third"},   {"five", "fifth"},
      {"eight", "eighth"}, {"nine", "ninth"}, {"twelve", "twelfth"}};
  // Views into words, so it is valid only until words is changed below.
  const std::string_view last = std::string_view(words).substr(start);
  for (const Irregular& irregular : kIrregular) {
    if (last == irregular.cardinal) {
      return words.substr(0, start) + std::string(irregular.ordinal);
    }
  }
  if (words.back() == 'y') {
    words.pop_back();
    return words + "ieth";
  }
  return words + "th";
}

std::string year_words(uint64_t value) {
  // The gap from 2000 to 2009 keeps 2005 from being read as "twenty oh five".
  const bool in_pairs = (value >= 1010 && value <= 1999) || (value >= 2010 && value <= 2099);
  if (!in_pairs) {
    return cardinal_words(value);
  }
  const uint64_t high = value / 100;
  const uint64_t low = value % 100;
  std::string words = cardinal_words(high);
  if (low == 0) {
    append_word(&words, "hundred");
  } else {
    // 1905 gives 19 and 5, and the "oh" keeps it apart from "nineteen five".
    if (low < 10) {
      append_word(&words, "oh");
    }
    append_word(&words, cardinal_words(low));
  }
  return words;
}

std::string digit_words(std::string_view digits) {
  std::string words;
  for (const char c : digits) {
    if (c >= '0' && c <= '9') {
      append_word(&words, kUnits[static_cast<size_t>(c - '0')]);
    }
  }
  return words;
}

std::string plural_of_last_word(std::string words) {
  if (words.empty()) {
    return words;
  }
  if (words.back() == 'y') {
    words.pop_back();
    return words + "ies";
  }
  if (words.back() == 'x') {  // "six" "sixes"
    return words + "es";
  }
  return words + "s";
}
