// Roman numerals, units after figures and signs said as words.
#include <array>
#include <cstdint>

#include "programs/zsay/normalise_rules.h"
#include "programs/zsay/number_words.h"

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_wordish(char c) { return is_alpha(c) || is_digit(c) || static_cast<uint8_t>(c) >= 0x80; }
char at_or_nul(std::string_view s, size_t k) { return k < s.size() ? s[k] : '\0'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t k = 0; k < a.size(); ++k) {
    if (lower(a[k]) != lower(b[k])) {
      return false;
    }
  }
  return true;
}

// Words after which a Roman numeral counts: "Chapter IV" "Chapter four".
constexpr std::array<std::string_view, 14> kCountingWords = {
    "chapter", "part", "volume",  "vol.",  "book",  "act",   "scene",
    "section", "war",  "article", "phase", "level", "title", "psalm"};

constexpr std::array<std::string_view, 7> kRomanLetters = {"I", "V", "X", "L", "C", "D", "M"};
constexpr std::array<int64_t, 7> kRomanValues = {1, 5, 10, 50, 100, 500, 1000};

// The value of a Roman numeral written in the usual way (IV, not IIII; XC, not LXXXX),
// checked by writing the value back.
std::optional<uint64_t> roman_value(std::string_view text) {
  int64_t value = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    size_t digit = kRomanLetters.size();
    size_t next = kRomanLetters.size();
    for (size_t r = 0; r < kRomanLetters.size(); ++r) {
      digit = text[k] == kRomanLetters[r][0] ? r : digit;
      next = k + 1 < text.size() && text[k + 1] == kRomanLetters[r][0] ? r : next;
    }
    if (digit == kRomanLetters.size()) {
      return std::nullopt;
    }
    const bool subtract = next < kRomanLetters.size() && next > digit;
    value = subtract ? value - kRomanValues[digit] : value + kRomanValues[digit];
  }
  if (value <= 0 || value >= 4000) {
    return std::nullopt;
  }
  // Written back, the same letters.
  constexpr std::array<std::pair<uint64_t, std::string_view>, 13> kForms = {{{1000, "M"},
                                                                             {900, "CM"},
                                                                             {500, "D"},
                                                                             {400, "CD"},
                                                                             {100, "C"},
                                                                             {90, "XC"},
                                                                             {50, "L"},
                                                                             {40, "XL"},
                                                                             {10, "X"},
                                                                             {9, "IX"},
                                                                             {5, "V"},
                                                                             {4, "IV"},
                                                                             {1, "I"}}};
  std::string written;
  auto rest = static_cast<uint64_t>(value);
  for (const auto& [v, form] : kForms) {
    while (rest >= v) {
      written += form;
      rest -= v;
    }
  }
  if (written != text) {
    return std::nullopt;
  }
  return static_cast<uint64_t>(value);
}

struct Unit {
  std::string_view written;  // exactly as written (case counts: "mm" is not "Mm")
  const char* one;
  const char* many;
};
constexpr std::array<Unit, 26> kUnits = {{
    {"km/h", "kilometer per hour", "kilometers per hour"},
    {"km", "kilometer", "kilometers"},
    {"kg", "kilogram", "kilograms"},
    {"cm", "centimeter", "centimeters"},
    {"mm", "millimeter", "millimeters"},
    {"mg", "milligram", "milligrams"},
    {"ml", "milliliter", "milliliters"},
    {"mph", "mile per hour", "miles per hour"},
    {"ms", "millisecond", "milliseconds"},
    {"lbs", "pound", "pounds"},
    {"lb", "pound", "pounds"},
    {"oz", "ounce", "ounces"},
    {"ft", "foot", "feet"},
    {"KB", "kilobyte", "kilobytes"},
    {"MB", "megabyte", "megabytes"},
    {"GB", "gigabyte", "gigabytes"},
    {"TB", "terabyte", "terabytes"},
    {"kHz", "kilohertz", "kilohertz"},
    {"MHz", "megahertz", "megahertz"},
    {"GHz", "gigahertz", "gigahertz"},
    {"Hz", "hertz", "hertz"},
    {"kW", "kilowatt", "kilowatts"},
    {"\xC2\xB0"
     "C",
     "degree Celsius", "degrees Celsius"},
    {"\xC2\xB0"
     "F",
     "degree Fahrenheit", "degrees Fahrenheit"},
    {"\xC2\xB0", "degree", "degrees"},
    {"m", "meter", "meters"},
}};

}  // namespace

std::optional<RuleMatch> read_roman(std::string_view s, size_t at, std::string_view previous) {
  size_t end = at;
  while (end < s.size() && is_alpha(s[end])) {
    ++end;
  }
  // A figure right after it is split off as a word of its own anyway ("IV2").
  const char after = at_or_nul(s, end);
  if (end == at || (is_wordish(after) && !is_digit(after)) || after == '\'' || previous.empty()) {
    return std::nullopt;
  }
  const std::string_view numeral = s.substr(at, end - at);
  const std::optional<uint64_t> value = roman_value(numeral);
  if (!value) {
    return std::nullopt;
  }
  for (const std::string_view word : kCountingWords) {
    if (same_folded(previous, word)) {
      return RuleMatch{end, cardinal_words(*value)};
    }
  }
  // After a name, a numeral of two letters or more that is no larger than a king's:
  // "Henry VIII", "Louis XIV", "Elizabeth II"; "I", "V" and "X" alone, or "DC" or
  // "CV", are too often something else.
  const bool name = previous[0] >= 'A' && previous[0] <= 'Z' && previous.size() > 1 &&
                    previous[1] >= 'a' && previous[1] <= 'z';
  if (name && numeral.size() >= 2 && *value <= 39) {
    return RuleMatch{end, "the " + ordinal_words(*value)};
  }
  return std::nullopt;
}

std::optional<RuleMatch> read_unit(std::string_view s, size_t at, bool one) {
  const size_t from = at_or_nul(s, at) == ' ' ? at + 1 : at;
  for (const Unit& u : kUnits) {
    if (s.substr(from, u.written.size()) != u.written) {
      continue;
    }
    const size_t end = from + u.written.size();
    // A unit is a word of its own ("5 mice" is no metre); "°" needs no blank rule.
    if (is_wordish(at_or_nul(s, end)) || (from != at && u.written[0] == '\xC2')) {
      continue;
    }
    return RuleMatch{end, one ? u.one : u.many};
  }
  return std::nullopt;
}

std::optional<RuleMatch> read_sign(std::string_view s, size_t at) {
  const char c = s[at];
  if (c == '#' && is_digit(at_or_nul(s, at + 1)) && (at == 0 || !is_wordish(s[at - 1]))) {
    return RuleMatch{at + 1, "number"};
  }
  const bool apart = at > 0 && s[at - 1] == ' ' && at_or_nul(s, at + 1) == ' ';
  if (!apart) {
    return std::nullopt;
  }
  switch (c) {
    case '@':
      return RuleMatch{at + 1, "at"};
    case '+':
      return RuleMatch{at + 1, "plus"};
    case '=':
      return RuleMatch{at + 1, "equals"};
    default:
      return std::nullopt;
  }
}
