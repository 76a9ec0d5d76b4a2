// Rules of the normaliser (normalise.cc) that read a whole written form at once: web and
// e-mail addresses, dates, fractions and telephone numbers, Roman numerals, units and
// signs. Each looks at the text from a position and, when its form is there, gives the
// words to say and where the form ends; the normaliser decides where each is tried.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct RuleMatch {
  size_t end;               // the position after the form
  std::string words;        // what is said for it
  bool as_written = false;  // words is the text itself, to be copied as it is
};

// normalise_address.cc: "https://www.example.com/a-b" "w w w dot example dot com slash a
// dash b" (the scheme is not read out), "john.doe@example.org" "john dot doe at example
// dot org". The caller looks only where a run of address characters begins (or, with
// after_words, where words just put in place of a figure may begin its name). A point
// that ends the sentence after an address is left to it. Text with an "@" that is no
// e-mail address comes back as_written.
bool is_address_char(char c);
std::optional<RuleMatch> read_address(std::string_view s, size_t at, bool after_words);

// normalise_dates.cc: "12/25/2024" and "2024-12-25" "December twenty fifth twenty twenty
// four"; "Dec 25" and "December 25" "December twenty fifth"; "3/4" "three quarters";
// "555-1234", "(555) 555-1234" and "+1 555 555 1234" digit by digit, a pause between the
// groups.
std::optional<RuleMatch> read_date(std::string_view s, size_t at);
std::optional<RuleMatch> read_month_day(std::string_view s, size_t at);
std::optional<RuleMatch> read_fraction(std::string_view s, size_t at);
std::optional<RuleMatch> read_telephone(std::string_view s, size_t at);

// normalise_signs.cc: a Roman numeral after a word that counts (Chapter IV "Chapter
// four") or after a name (Henry VIII "Henry the eighth"); previous is the word before it.
std::optional<RuleMatch> read_roman(std::string_view s, size_t at, std::string_view previous);
// A unit after a figure of value `one` or not: "km" "kilometers", "°C" "degrees
// Celsius"; at is where the unit may begin (a blank before it is allowed).
std::optional<RuleMatch> read_unit(std::string_view s, size_t at, bool one);
// "#" before a figure "number", "@", "+" and "=" between blanks "at", "plus", "equals".
std::optional<RuleMatch> read_sign(std::string_view s, size_t at);
