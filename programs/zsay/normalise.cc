// The normaliser: one pass over the line that, at each position, tries the rules in
// turn (an address, money, a negative figure, a telephone number, a date, a time, a
// fraction, a figure with what follows it, a month and day, a Roman numeral, an
// abbreviation, a sign) and otherwise copies the character, transliterated when it is
// not ASCII. The rules that read a whole form are in normalise_rules.h.
#include "programs/zsay/normalise.h"

#include <array>
#include <cstdint>
#include <optional>

#include "programs/zsay/normalise_rules.h"
#include "programs/zsay/number_words.h"
#include "programs/zsay/transliterate.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_alpha(char c) { return is_upper(c) || (c >= 'a' && c <= 'z'); }
// Bytes of UTF-8 sequences count as letters: they are most often accented ones.
bool is_wordish(char c) { return is_alpha(c) || is_digit(c) || static_cast<uint8_t>(c) >= 0x80; }
char lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// True when text continues at `at` with word, compared without regard to case.
bool starts_with_folded(std::string_view text, size_t at, std::string_view word) {
  if (at > text.size() || text.size() - at < word.size()) {
    return false;
  }
  for (size_t k = 0; k < word.size(); ++k) {
    if (lower(text[at + k]) != lower(word[k])) {
      return false;
    }
  }
  return true;
}

// A figure: digits, optionally in groups of three after commas, optionally with a
// decimal point and more digits.
struct Figure {
  size_t end = 0;          // position after the figure
  std::string integer;     // its digits before the point, commas removed
  bool grouped = false;    // thousands separators were written
  bool has_point = false;  // a decimal point and at least one digit follow
  std::string fraction;    // the digits after the point
};

size_t digits_from(std::string_view s, size_t at) {
  size_t end = at;
  while (end < s.size() && is_digit(s[end])) {
    ++end;
  }
  return end;
}

std::optional<Figure> scan_figure(std::string_view s, size_t at) {
  Figure f;
  size_t end = digits_from(s, at);
  f.integer = std::string(s.substr(at, end - at));
  if (!f.integer.empty() && f.integer.size() <= 3) {
    // ",ddd" groups, each exactly three digits long.
    while (end + 3 < s.size() && s[end] == ',' && digits_from(s, end + 1) == end + 4) {
      f.integer += s.substr(end + 1, 3);
      f.grouped = true;
      end += 4;
    }
  }
  if (end + 1 < s.size() && s[end] == '.' && is_digit(s[end + 1])) {
    const size_t fraction_end = digits_from(s, end + 1);
    f.has_point = true;
    f.fraction = std::string(s.substr(end + 1, fraction_end - end - 1));
    end = fraction_end;
  }
  if (f.integer.empty() && !f.has_point) {
    return std::nullopt;
  }
  f.end = end;
  return f;
}

// The value of a digit string, when it is small enough to be spelled.
std::optional<uint64_t> value_of(std::string_view digits) {
  uint64_t value = 0;
  for (const char c : digits) {
    if (value > kLargestCardinal) {
      return std::nullopt;
    }
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (digits.empty() || value > kLargestCardinal) {
    return std::nullopt;
  }
  return value;
}

// A figure read as a quantity: "three point one four", "zero zero seven".
std::string quantity_words(const Figure& f) {
  std::string words;
  if (!f.integer.empty()) {
    const std::optional<uint64_t> value = value_of(f.integer);
    const bool zero_led = f.integer.size() > 1 && f.integer[0] == '0' && !f.grouped;
    words = value && (!zero_led || f.has_point) ? cardinal_words(*value) : digit_words(f.integer);
  }
  if (f.has_point) {
    words += std::string(words.empty() ? "" : " ") + "point " + digit_words(f.fraction);
  }
  return words;
}

struct Currency {
  std::string_view sign;  // as written, UTF-8
  const char* one;
  const char* many;
  const char* one_hundredth;  // null: no smaller unit is said
  const char* many_hundredths;
};
constexpr std::array<Currency, 4> kCurrencies = {
    Currency{"$", "dollar", "dollars", "cent", "cents"},
    Currency{"\xC2\xA3", "pound", "pounds", "penny", "pence"},
    Currency{"\xE2\x82\xAC", "euro", "euros", "cent", "cents"},
    Currency{"\xC2\xA5", "yen", "yen", nullptr, nullptr}};

constexpr std::array<std::string_view, 4> kScaleWords = {"thousand", "million", "billion",
                                                         "trillion"};

// Abbreviations spelled out. `bare`: also without its final point, written with a
// capital, when a blank and a capital letter (a name) follow, as in "Mr Smith".
struct Abbreviation {
  std::string_view written;
  std::string_view said;
  bool bare;
};
constexpr std::array<Abbreviation, 14> kAbbreviations = {
    Abbreviation{"Mrs.", "missus", true},       Abbreviation{"Mr.", "mister", true},
    Abbreviation{"Ms.", "miz", true},           Abbreviation{"Dr.", "doctor", true},
    Abbreviation{"Prof.", "professor", false},  Abbreviation{"Jr.", "junior", false},
    Abbreviation{"Sr.", "senior", false},       Abbreviation{"Mt.", "mount", false},
    Abbreviation{"vs.", "versus", false},       Abbreviation{"etc.", "et cetera", false},
    Abbreviation{"e.g.", "for example", false}, Abbreviation{"i.e.", "that is", false},
    Abbreviation{"a.m.", "a m", false},         Abbreviation{"p.m.", "p m", false}};

class Normaliser {
 public:
  explicit Normaliser(std::string_view line) : s_(line) {}

  std::string run() {
    while (i_ < s_.size()) {
      if (!(address() || money() || negative() || telephone() || date() || time() || fraction() ||
            figure() || month_day() || roman() || abbreviation() || ampersand() || sign())) {
        copy_one();
      }
    }
    return out_;
  }

 private:
  char at(size_t k) const { return k < s_.size() ? s_[k] : '\0'; }
  char before() const { return i_ > 0 ? s_[i_ - 1] : '\0'; }
  // A figure may begin here: a digit, or a point before a digit at a word start (not
  // after another point: "w..9" keeps its points, as an address keeps its parts).
  bool figure_starts(size_t k) const {
    return is_digit(at(k)) || (at(k) == '.' && is_digit(at(k + 1)) &&
                               (k == 0 || (!is_wordish(at(k - 1)) && at(k - 1) != '.')));
  }

  // Appends words, apart from a word just before them; a word character that follows
  // in the text is kept apart too (copy_one).
  void say(std::string_view words) {
    if (!out_.empty() && (is_wordish(out_.back()) || ends_in_mail_signs())) {
      out_ += ' ';
    }
    out_ += words;
    after_words_ = true;
  }

  // Whether the output ends with a sign after a run of address characters that holds
  // an "@" ("x@y."): words said next must stand apart, or a second reading would take
  // them for the rest of an address.
  bool ends_in_mail_signs() const {
    bool at_sign = false;
    bool letters = false;
    for (size_t k = out_.size(); k > 0 && is_address_char(out_[k - 1]); --k) {
      at_sign = at_sign || out_[k - 1] == '@';
      letters = letters || is_alpha(out_[k - 1]) || is_digit(out_[k - 1]);
    }
    return at_sign && letters;
  }

  void copy_one() {
    const char c = s_[i_];
    if (after_words_ && is_wordish(c)) {
      out_ += ' ';
    }
    after_words_ = false;
    if (static_cast<uint8_t>(c) < 0x80) {
      out_ += c;
      ++i_;
      // Letters run on to the end of the word, so no rule starts inside one.
      if (is_alpha(c)) {
        while (i_ < s_.size() && (is_alpha(s_[i_]) || s_[i_] == '\'')) {
          out_ += s_[i_++];
        }
      }
      return;
    }
    const Decoded decoded = decode_utf8(s_.substr(i_));
    out_ += ascii_for(decoded.code_point);
    i_ += decoded.length;
  }

  // Says a rule's words when it matched, and goes on after its form.
  bool take(const std::optional<RuleMatch>& match) {
    if (!match) {
      return false;
    }
    i_ = match->end;
    say(match->words);
    return true;
  }

  bool at_word_start() const { return !is_wordish(before()) && before() != '\''; }

  // An address, also one whose name began with words put in place of a figure
  // ("7@x.org"); text with an "@" that is no address is copied as it is.
  bool address() {
    // Where a run begins is judged on what was written out, which a second reading
    // reads: a word or a sign before continues one, and so do apostrophes after a
    // letter (a word runs on through them).
    size_t n = out_.size();
    while (n > 0 && out_[n - 1] == '\'') {
      --n;
    }
    const bool inside =
        n > 0 && (n < out_.size() ? is_alpha(out_[n - 1]) : is_address_char(out_[n - 1]));
    // A figure always begins a run: it is said apart from what is before it.
    const bool starts = !inside || is_digit(s_[i_]);
    if (!starts && !after_words_) {
      return false;
    }
    const std::optional<RuleMatch> match = read_address(s_, i_, after_words_);
    if (!match || !match->as_written) {
      return take(match);
    }
    // Only a run of its own is kept as written; the rest of one is read on.
    if (!starts) {
      return false;
    }
    if (after_words_ && is_wordish(s_[i_])) {
      out_ += ' ';
    }
    out_ += match->words;
    after_words_ = false;
    i_ = match->end;
    return true;
  }

  bool telephone() {
    const char c = s_[i_];
    return (is_digit(c) || c == '(' || c == '+') && !is_digit(before()) && at_word_start() &&
           take(read_telephone(s_, i_));
  }

  bool date() { return is_digit(s_[i_]) && at_word_start() && take(read_date(s_, i_)); }

  bool fraction() {
    return is_digit(s_[i_]) && at_word_start() && before() != '/' && take(read_fraction(s_, i_));
  }

  bool month_day() { return is_upper(s_[i_]) && at_word_start() && take(read_month_day(s_, i_)); }

  bool roman() {
    return is_upper(s_[i_]) && at_word_start() && take(read_roman(s_, i_, word_before()));
  }

  bool sign() { return take(read_sign(s_, i_)); }

  // The word before the blank in front of position i_, with a point after it ("Vol.").
  std::string_view word_before() const {
    size_t end = i_;
    if (end == 0 || s_[end - 1] != ' ') {
      return {};
    }
    while (end > 0 && s_[end - 1] == ' ') {
      --end;
    }
    const size_t with_point = end;
    if (end > 0 && s_[end - 1] == '.') {
      --end;
    }
    size_t start = end;
    while (start > 0 && is_alpha(s_[start - 1])) {
      --start;
    }
    return start == end ? std::string_view() : s_.substr(start, with_point - start);
  }

  // "$5.20", "£3", "€2.5 million".
  bool money() {
    for (const Currency& currency : kCurrencies) {
      if (s_.substr(i_, currency.sign.size()) == currency.sign &&
          figure_starts(i_ + currency.sign.size())) {
        const std::optional<Figure> f = scan_figure(s_, i_ + currency.sign.size());
        if (!f) {
          return false;
        }
        say(money_words(currency, *f));
        return true;
      }
    }
    return false;
  }

  std::string money_words(const Currency& currency, const Figure& f) {
    i_ = f.end;
    // A scale word after the figure goes before the unit: "two point five million dollars".
    const size_t word = at(i_) == ' ' ? i_ + 1 : i_;
    for (const std::string_view scale : kScaleWords) {
      if (starts_with_folded(s_, word, scale) && !is_alpha(at(word + scale.size()))) {
        i_ = word + scale.size();
        return quantity_words(f) + " " + std::string(scale) + " " + currency.many;
      }
    }
    const std::optional<uint64_t> units = f.integer.empty() ? 0 : value_of(f.integer);
    if (!units || (f.has_point && (f.fraction.size() > 2 || currency.one_hundredth == nullptr))) {
      return quantity_words(f) + " " + currency.many;
    }
    // "$5.5" is five dollars and fifty cents.
    const uint64_t hundredths =
        f.has_point ? *value_of(f.fraction) * (f.fraction.size() == 1 ? 10 : 1) : 0;
    std::string words;
    if (*units > 0 || hundredths == 0) {
      words = cardinal_words(*units) + " " + (*units == 1 ? currency.one : currency.many);
    }
    if (hundredths > 0) {
      words += std::string(words.empty() ? "" : " and ") + cardinal_words(hundredths) + " " +
               (hundredths == 1 ? currency.one_hundredth : currency.many_hundredths);
    }
    return words;
  }

  // "-5", "-2.5%", "-$3": a minus sign at a word start before a figure or money.
  bool negative() {
    if (s_[i_] != '-' || is_wordish(before()) || before() == '.') {
      return false;
    }
    const size_t next = i_ + 1;
    bool money_follows = false;
    for (const Currency& currency : kCurrencies) {
      money_follows = money_follows || (s_.substr(next, currency.sign.size()) == currency.sign &&
                                        figure_starts(next + currency.sign.size()));
    }
    if (!money_follows && !figure_starts(next)) {
      return false;
    }
    say("minus");
    i_ = next;
    if (money_follows) {
      return money();
    }
    const std::optional<Figure> f = scan_figure(s_, i_);
    i_ = f->end;
    if (const std::optional<RuleMatch> unit = read_unit(s_, i_, false)) {
      i_ = unit->end;
      say(quantity_words(*f) + " " + unit->words);
      return true;
    }
    say(quantity_words(*f) + percent());
    return true;
  }

  // " percent" when a percent sign follows (consumed), else nothing.
  std::string percent() {
    if (at(i_) == '%') {
      ++i_;
      return " percent";
    }
    return "";
  }

  // " a m" or " p m" when am, pm, a.m. or p.m. follows, with or without a blank
  // (consumed), else nothing.
  std::string meridiem() {
    const size_t word = at(i_) == ' ' ? i_ + 1 : i_;
    for (const std::string_view form : {"a.m.", "p.m.", "am", "pm"}) {
      if (starts_with_folded(s_, word, form) && !is_wordish(at(word + form.size()))) {
        i_ = word + form.size();
        // "a.m." ending the line keeps its point as the sentence's end.
        const char* end = form.size() > 2 && rest_is_blank(i_) ? "." : "";
        return std::string(lower(form[0]) == 'a' ? " a m" : " p m") + end;
      }
    }
    return "";
  }

  // "10:30" "ten thirty", "10:05" "ten oh five", "10:00" "ten o'clock", "14:00"
  // "fourteen hundred", "9:15:30" with "and thirty seconds".
  bool time() {
    if (!is_digit(s_[i_]) || is_digit(before())) {
      return false;
    }
    const size_t hours_end = digits_from(s_, i_);
    if (hours_end - i_ > 2 || at(hours_end) != ':' ||
        digits_from(s_, hours_end + 1) != hours_end + 3) {
      return false;
    }
    const uint64_t hours = *value_of(s_.substr(i_, hours_end - i_));
    const uint64_t minutes = *value_of(s_.substr(hours_end + 1, 2));
    if (hours > 23 || minutes > 59) {
      return false;
    }
    i_ = hours_end + 3;
    std::string seconds;
    if (at(i_) == ':' && digits_from(s_, i_ + 1) == i_ + 3 &&
        *value_of(s_.substr(i_ + 1, 2)) <= 59) {
      const uint64_t value = *value_of(s_.substr(i_ + 1, 2));
      seconds = " and " + cardinal_words(value) + (value == 1 ? " second" : " seconds");
      i_ += 3;
    }
    const std::string half = meridiem();
    std::string words = cardinal_words(hours);
    if (minutes == 0 && seconds.empty() && half.empty()) {
      words += hours >= 1 && hours <= 12 ? " o'clock" : " hundred";
    } else if (minutes > 0 || !seconds.empty()) {
      words += std::string(minutes < 10 ? " oh " : " ") + cardinal_words(minutes);
    }
    say(words + seconds + half);
    return true;
  }

  // A figure and what follows it: an ordinal suffix, a plural ("1990s"), a percent
  // sign, am or pm; alone, a four-digit figure is read as a year.
  bool figure() {
    if (!figure_starts(i_) || is_digit(before())) {
      return false;
    }
    const std::optional<Figure> f = scan_figure(s_, i_);
    if (!f) {
      return false;
    }
    i_ = f->end;
    const bool whole = !f->has_point && !f->integer.empty();
    const std::optional<uint64_t> value = whole ? value_of(f->integer) : std::nullopt;
    const uint64_t number = value.value_or(0);
    if (value) {
      for (const std::string_view suffix : {"st", "nd", "rd", "th"}) {
        if (starts_with_folded(s_, i_, suffix) && !is_wordish(at(i_ + 2))) {
          i_ += 2;
          say(ordinal_words(*value));
          return true;
        }
      }
      const bool year_like = !f->grouped && f->integer.size() == 4;
      const size_t plural_s = at(i_) == '\'' ? i_ + 1 : i_;
      if (lower(at(plural_s)) == 's' && !is_wordish(at(plural_s + 1)) &&
          ((year_like && f->integer[0] != '0') ||
           (f->integer.size() == 2 && *value >= 10 && *value % 10 == 0))) {
        i_ = plural_s + 1;
        say(plural_of_last_word(year_like ? year_words(*value) : cardinal_words(*value)));
        return true;
      }
      if (at(i_) != '%' && *value >= 1 && *value <= 12 && f->integer.size() <= 2) {
        if (const std::string half = meridiem(); !half.empty()) {
          say(cardinal_words(*value) + half);
          return true;
        }
      }
    }
    if (const std::optional<RuleMatch> unit = read_unit(s_, i_, value && number == 1)) {
      i_ = unit->end;
      say(quantity_words(*f) + " " + unit->words);
      return true;
    }
    if (value && !f->grouped && f->integer.size() == 4 && f->integer[0] != '0' && at(i_) != '%') {
      say(year_words(number));
      return true;
    }
    say(quantity_words(*f) + percent());
    return true;
  }

  // Titles and common abbreviations at the start of a word.
  bool abbreviation() {
    // A figure just before stands apart once spelled out, so its letters begin a word.
    if (!is_alpha(s_[i_]) || (is_wordish(before()) && !is_digit(before())) || before() == '\'' ||
        before() == '.') {
      return false;
    }
    for (const Abbreviation& a : kAbbreviations) {
      const std::string_view bare = a.written.substr(0, a.written.size() - 1);
      size_t end = 0;
      if (starts_with_folded(s_, i_, a.written) && !is_wordish(at(i_ + a.written.size()))) {
        end = i_ + a.written.size();
      } else if (a.bare && is_upper(s_[i_]) && starts_with_folded(s_, i_, bare) &&
                 at(i_ + bare.size()) == ' ' && is_upper(at(i_ + bare.size() + 1))) {
        end = i_ + bare.size();
      } else {
        continue;
      }
      const bool ends_sentence =
          rest_is_blank(end) || (a.written == "etc." && at(end) == ' ' && is_upper(at(end + 1)));
      i_ = end;
      say(std::string(a.said) + (ends_sentence && s_[end - 1] == '.' ? "." : ""));
      return true;
    }
    // "St." is a saint before a name unless a capitalised word or a figure comes first
    // ("Main St.", "5th St.").
    if (starts_with_folded(s_, i_, "st.") && !is_wordish(at(i_ + 3))) {
      const std::string_view prior = previous_word();
      const bool street = !prior.empty() && (is_upper(prior[0]) || is_digit(prior[0]));
      const bool ends_sentence = rest_is_blank(i_ + 3);
      i_ += 3;
      say(std::string(street ? "street" : "saint") + (ends_sentence ? "." : ""));
      return true;
    }
    // "No." before a figure: "No. 5" "number five".
    const size_t figure_at = at(i_ + 3) == ' ' ? i_ + 4 : i_ + 3;
    if (starts_with_folded(s_, i_, "no.") && is_digit(at(figure_at))) {
      i_ += 3;
      say("number");
      return true;
    }
    return false;
  }

  // "&" between blanks: "and".
  bool ampersand() {
    if (s_[i_] != '&' || before() != ' ' || at(i_ + 1) != ' ') {
      return false;
    }
    ++i_;
    out_ += "and";
    return true;
  }

  bool rest_is_blank(size_t from) const {
    for (size_t k = from; k < s_.size(); ++k) {
      if (s_[k] != ' ' && s_[k] != '\t') {
        return false;
      }
    }
    return true;
  }

  // The word of the input before the blank in front of position i_.
  std::string_view previous_word() const {
    size_t end = i_;
    while (end > 0 && s_[end - 1] == ' ') {
      --end;
    }
    size_t start = end;
    while (start > 0 && is_wordish(s_[start - 1])) {
      --start;
    }
    return s_.substr(start, end - start);
  }

  std::string_view s_;
  size_t i_ = 0;
  std::string out_;
  bool after_words_ = false;  // the output ends with words put in place of text
};

}  // namespace

std::string normalise(std::string_view line) {
  std::string text = Normaliser(line).run();
  // Around an "@", words put in place of a figure or a sign can complete an e-mail
  // address only a second reading sees ("5@x.$5"); such a line is read again until it
  // no longer changes (a few times at most), so that what comes out reads the same.
  constexpr int kMoreReadings = 3;
  for (int k = 0; k < kMoreReadings && text.find('@') != std::string::npos; ++k) {
    std::string again = Normaliser(text).run();
    if (again == text) {
      break;
    }
    text = std::move(again);
  }
  return text;
}
