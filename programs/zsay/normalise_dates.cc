// Figures joined by signs: dates, fractions and telephone numbers. Each form is taken
// only whole, with no figure or letter right after it.
#include <array>
#include <cstdint>

#include "programs/zsay/normalise_rules.h"
#include "programs/zsay/number_words.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Indexed from zero, so month numbers of 1 to 12 are lowered by one before the lookup.
constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};

// A run of digits at `at` of length min to max: its value and where it ends.
struct Digits {
  uint64_t value;
  size_t end;
};
// Takes the whole run or nothing: with max 2, "123" gives no value rather than 12. A position at
// or past the end gives an empty run, which fails for a min of 1 or more. Stopping at max also
// keeps the value small.
std::optional<Digits> digits(std::string_view s, size_t at, size_t min, size_t max) {
  size_t end = at;
  uint64_t value = 0;
  while (end < s.size() && is_digit(s[end]) && end - at < max) {
    value = value * 10 + static_cast<uint64_t>(s[end] - '0');
    ++end;
  }
  if (end - at < min || (end < s.size() && is_digit(s[end]))) {
    return std::nullopt;
  }
  return Digits{value, end};
}

// Lets the rules look ahead without a bounds check of their own; the NUL given past the end
// matches no digit, letter or sign.
char at_or_nul(std::string_view s, size_t k) { return k < s.size() ? s[k] : '\0'; }

// A slash counts as unfinished only when a digit follows, so "1/2/3" is not cut down to the
// fraction 1/2, while "3/4/" still ends after the 4.
bool ends_clean(std::string_view s, size_t end) {
  const char c = at_or_nul(s, end);
  return !is_digit(c) && !is_alpha(c) && !(c == '/' && is_digit(at_or_nul(s, end + 1)));
}

// The month must already be 1 to 12, since it indexes kMonths unchecked; both callers run
// valid_day first.
std::string date_words(uint64_t month, uint64_t day, std::optional<uint64_t> year) {
  std::string words = std::string(kMonths[month - 1]) + " " + ordinal_words(day);
  if (year) {
    words += " " + year_words(*year);
  }
  return words;
}

// The year is not consulted, so February allows 29 in every year. The month is tested before it is
// used as an index.
bool valid_day(uint64_t month, uint64_t day) {
  constexpr std::array<uint64_t, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1];
}

}  // namespace

// The two forms cannot be confused: "2024-12-25" fails the first at once, because its opening run
// is longer than two digits. A day or month out of range, as in "13/25/2024", gives no match.
std::optional<RuleMatch> read_date(std::string_view s, size_t at) {
  // 12/25/2024: month, day, year of four digits.
  if (const auto m = digits(s, at, 1, 2); m && at_or_nul(s, m->end) == '/') {
    const auto d = digits(s, m->end + 1, 1, 2);
    if (d && at_or_nul(s, d->end) == '/') {
      const auto y = digits(s, d->end + 1, 4, 4);
      if (y && valid_day(m->value, d->value) && ends_clean(s, y->end)) {
        return RuleMatch{y->end, date_words(m->value, d->value, y->value)};
      }
    }
  }
  // 2024-12-25.
  if (const auto y = digits(s, at, 4, 4); y && at_or_nul(s, y->end) == '-') {
    const auto m = digits(s, y->end + 1, 2, 2);
    if (m && at_or_nul(s, m->end) == '-') {
      const auto d = digits(s, m->end + 1, 2, 2);
      // A further hyphen means a longer joined string, so "2024-12-25-7" is not read as a date.
      if (d && valid_day(m->value, d->value) && ends_clean(s, d->end) &&
          at_or_nul(s, d->end) != '-') {
        return RuleMatch{d->end, date_words(m->value, d->value, y->value)};
      }
    }
  }
  return std::nullopt;
}

std::optional<RuleMatch> read_month_day(std::string_view s, size_t at) {
  for (size_t month = 0; month < kMonths.size(); ++month) {
    const std::string_view name = kMonths[month];
    // The whole name, or its first three letters (four for "Sept") with or without a
    // point; "May" has no shorter form.
    for (const size_t length : {name.size(), size_t{4}, size_t{3}}) {
      if (length > name.size() || (length == 4 && month != 8) || s.size() - at < length) {
        continue;
      }
      bool same = true;
      for (size_t k = 0; k < length; ++k) {
        same = same && lower(s[at + k]) == lower(name[k]);
      }
      // Letters compare in either case, but the first must be a capital, so "may 5" and "march 3"
      // stay ordinary words.
      if (!same || !(s[at] >= 'A' && s[at] <= 'Z')) {
        continue;
      }
      size_t next = at + length;
      if (length < name.size() && at_or_nul(s, next) == '.') {
        ++next;
      }
      if (is_alpha(at_or_nul(s, next)) || at_or_nul(s, next) != ' ') {
        continue;
      }
      // A run of more than two digits fails here, so "May 2024" is not taken as a day.
      const auto d = digits(s, next + 1, 1, 2);
      if (!d || !valid_day(month + 1, d->value)) {
        continue;
      }
      // "Dec 25th" keeps its ordinal ending to itself.
      size_t end = d->end;
      for (const std::string_view suffix : {"st", "nd", "rd", "th"}) {
        if (s.substr(end, 2) == suffix) {
          end += 2;
        }
      }
      // With a colon the figure is more likely a time: "May 10:30" must not become "May tenth"
      // with ":30" left over.
      if (is_alpha(at_or_nul(s, end)) || (at_or_nul(s, end) == ':')) {
        continue;
      }
      return RuleMatch{end, date_words(month + 1, d->value, std::nullopt)};
    }
  }
  return std::nullopt;
}

// Reads numerators 1 to 99 over denominators 2 to 99; "0/5" and "3/1" give no match.
std::optional<RuleMatch> read_fraction(std::string_view s, size_t at) {
  const auto n = digits(s, at, 1, 2);
  if (!n || at_or_nul(s, n->end) != '/') {
    return std::nullopt;
  }
  const auto d = digits(s, n->end + 1, 1, 2);
  if (!d || d->value < 2 || n->value == 0 || !ends_clean(s, d->end)) {
    return std::nullopt;
  }
  // Two and four have names of their own; other denominators use the ordinal, so 8 gives "eighth".
  std::string denominator = d->value == 2   ? "half"
                            : d->value == 4 ? "quarter"
                                            : ordinal_words(d->value);
  // Only a numerator of one keeps the singular: "1/2" is "one half", "3/2" "three halves".
  if (n->value != 1) {
    denominator = d->value == 2 ? "halves" : plural_of_last_word(denominator);
  }
  return RuleMatch{d->end, cardinal_words(n->value) + " " + denominator};
}

std::optional<RuleMatch> read_telephone(std::string_view s, size_t at) {
  std::string words;
  size_t i = at;
  // Reads exactly length digits at i, then moves i past them and adds their words, with a comma
  // before them if something was said already. On failure neither i nor words changes. The words
  // come from the text, not the value, so leading zeros are kept.
  auto group = [&](size_t length) -> bool {
    const auto g = digits(s, i, length, length);
    if (!g) {
      return false;
    }
    words += std::string(words.empty() ? "" : ", ") + digit_words(s.substr(i, length));
    i = g->end;
    return true;
  };
  // A country code: "+1 ".
  if (at_or_nul(s, i) == '+') {
    const auto c = digits(s, i + 1, 1, 3);
    if (!c || at_or_nul(s, c->end) != ' ') {
      return std::nullopt;
    }
    words = "plus " + digit_words(s.substr(i + 1, c->end - i - 1));
    i = c->end + 1;
  }
  // "(555) " or "555-" or "555 " then "555-1234", or "555-1234" alone.
  bool area = false;
  if (at_or_nul(s, i) == '(') {
    ++i;
    if (!group(3) || at_or_nul(s, i) != ')') {
      return std::nullopt;
    }
    i += at_or_nul(s, i + 1) == ' ' ? 2 : 1;
    area = true;
  } else {
    const size_t start = i;
    // group commits as soon as its three digits match, before it is known whether they are an area
    // code, so both i and words are saved for undoing it.
    const std::string before = words;
    if (group(3) && (at_or_nul(s, i) == '-' || at_or_nul(s, i) == ' ' || at_or_nul(s, i) == '.')) {
      const char sign = s[i];
      // Only looks ahead. In "555-1234" the run after the hyphen has four digits, so this fails,
      // the first 555 is given back and read again below as the exchange.
      const auto next = digits(s, i + 1, 3, 3);
      // The same sign must stand on both sides of the middle group: "555.555.1234" passes,
      // "555-555 1234" does not.
      if (next && at_or_nul(s, next->end) == sign && digits(s, next->end + 1, 4, 4)) {
        ++i;
        area = true;
      } else {
        i = start;
        words = before;
      }
    } else {
      i = start;
      words = before;
    }
  }
  const size_t exchange = i;
  if (!group(3)) {
    return std::nullopt;
  }
  const char sign = at_or_nul(s, i);
  // Without an area code only a hyphen will do; after one, a blank or a point may also part the
  // last two groups.
  if (sign != '-' && !(area && (sign == ' ' || sign == '.'))) {
    return std::nullopt;
  }
  ++i;
  // A hyphen and digit after the last group mean a longer number, so "555-1234-5" is refused
  // whole.
  if (!group(4) || !ends_clean(s, i) || (at_or_nul(s, i) == '-' && is_digit(at_or_nul(s, i + 1)))) {
    return std::nullopt;
  }
  // "555 1234" alone is two figures; a telephone number has a hyphen or an area code.
  if (!area && s[exchange + 3] != '-') {
    return std::nullopt;
  }
  return RuleMatch{i, words};
}
