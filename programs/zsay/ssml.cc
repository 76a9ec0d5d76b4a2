// A small reader of SSML: tags and their attributes, entities, and the few elements
// zsay says; everything else is markup and makes no sound.
#include "programs/zsay/ssml.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "programs/zsay/number_words.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Folds ASCII letters only and leaves other bytes, such as those of UTF-8 sequences, as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = lower(c);
  }
  return out;
}

struct Tag {
  std::string name;  // lower case, without "/"
  bool closing = false;
  bool empty = false;  // <.../>
  std::vector<std::pair<std::string, std::string>> attributes;

  // The first of several equal keys wins. A missing attribute and an empty one both give "", and
  // keys were folded by read_tag, so ask in lower case.
  std::string attribute(std::string_view key) const {
    for (const auto& [k, v] : attributes) {
      if (k == key) {
        return v;
      }
    }
    return "";
  }
};

// A single pass whose output is not read again: "&amp;lt;" gives "&lt;", not "<". Tabs and line
// ends become blanks here, which lets flush look for ' ' alone.
std::string decode_entities(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += is_blank(text[i]) ? ' ' : text[i];
      continue;
    }
    const size_t semicolon = text.find(';', i);
    // A name may have at most seven characters; with no semicolon that near, the "&" is ordinary
    // text. The limit also keeps numeric codes short enough for strtol.
    if (semicolon == std::string_view::npos || semicolon - i > 8) {
      out += '&';
      continue;
    }
    const std::string name(text.substr(i + 1, semicolon - i - 1));
    char c = 0;
    if (name == "amp") {
      c = '&';
    } else if (name == "lt") {
      c = '<';
    } else if (name == "gt") {
      c = '>';
    } else if (name == "quot") {
      c = '"';
    } else if (name == "apos") {
      c = '\'';
    } else if (name.size() > 1 && name[0] == '#' &&
               std::all_of(name.begin() + 1, name.end(), is_digit)) {
      // A control character (a line end among them) is a blank.
      const long code = std::strtol(name.c_str() + 1, nullptr, 10);
      c = code > ' ' && code < 128 ? static_cast<char>(code) : ' ';
    }
    // For an unknown name only the "&" is copied and the loop goes on behind it, so "&foo;" comes
    // out as written.
    if (c == 0) {
      out += '&';
      continue;
    }
    out += c;
    i = semicolon;
  }
  return out;
}

// Reads the tag whose "<" is at `at`; *end is after its ">". Null for a "<" that opens
// no tag (it is then text).
std::optional<Tag> read_tag(std::string_view s, size_t at, size_t* end) {
  const size_t close = s.find('>', at);
  const char first = at + 1 < s.size() ? lower(s[at + 1]) : '\0';
  // A letter or "/" must follow directly, so the "<" in "a < b" stays text, as does one with no
  // ">" after it.
  if (close == std::string_view::npos || !((first >= 'a' && first <= 'z') || first == '/')) {
    return std::nullopt;
  }
  *end = close + 1;
  std::string_view inside = s.substr(at + 1, close - at - 1);
  Tag tag;
  if (!inside.empty() && inside[0] == '/') {
    tag.closing = true;
    inside.remove_prefix(1);
  }
  // The final "/" goes before the name is cut out, so that "<break/>" is named "break".
  if (!inside.empty() && inside.back() == '/') {
    tag.empty = true;
    inside.remove_suffix(1);
  }
  size_t k = 0;
  while (k < inside.size() && !is_blank(inside[k])) {
    ++k;
  }
  tag.name = folded(inside.substr(0, k));
  // Each round reads one key with an optional value; blanks around "=" are allowed and a key
  // without "=" gets an empty value. A stray "=" is stepped over, so the loop still moves on.
  while (k < inside.size()) {
    while (k < inside.size() && is_blank(inside[k])) {
      ++k;
    }
    const size_t key_start = k;
    while (k < inside.size() && inside[k] != '=' && !is_blank(inside[k])) {
      ++k;
    }
    const std::string key = folded(inside.substr(key_start, k - key_start));
    while (k < inside.size() && is_blank(inside[k])) {
      ++k;
    }
    std::string value;
    if (k < inside.size() && inside[k] == '=') {
      ++k;
      while (k < inside.size() && is_blank(inside[k])) {
        ++k;
      }
      if (k < inside.size() && (inside[k] == '"' || inside[k] == '\'')) {
        const char quote = inside[k];
        const size_t value_end = inside.find(quote, k + 1);
        // A value whose quote is not closed runs to the end of the tag.
        const size_t stop = value_end == std::string_view::npos ? inside.size() : value_end;
        value = decode_entities(inside.substr(k + 1, stop - k - 1));
        k = stop == inside.size() ? stop : stop + 1;
      } else {
        const size_t value_start = k;
        while (k < inside.size() && !is_blank(inside[k])) {
          ++k;
        }
        value = decode_entities(inside.substr(value_start, k - value_start));
      }
    }
    // Blanks at the end of the tag, or a stray "=", leave an empty key, which is dropped.
    if (!key.empty()) {
      tag.attributes.emplace_back(key, value);
    }
  }
  return tag;
}

// A rate or pitch of prosody: a word, a percentage ("150%", "+20%") or a number.
uint16_t scaled(std::string_view value, uint16_t normal, bool pitch) {
  struct Word {
    std::string_view name;
    int percent;
  };
  constexpr Word kWords[] = {{"x-slow", 50}, {"slow", 75},    {"medium", 100}, {"default", 100},
                             {"fast", 150},  {"x-fast", 200}, {"x-low", 50},   {"low", 75},
                             {"high", 125},  {"x-high", 150}};
  const std::string v = folded(value);
  // A word not in the table keeps 100 percent, the normal value.
  long percent = 100;
  for (const Word& w : kWords) {
    if (v == w.name) {
      percent = w.percent;
    }
  }
  if (!v.empty() && v.back() == '%') {
    const bool relative = v[0] == '+' || v[0] == '-';
    // The clamp keeps 100 + number far from overflow. With a normal rate of 180, "+20%" gives 120
    // percent and so 216, while "150%" gives 270.
    const long number = std::clamp(std::strtol(v.c_str(), nullptr, 10), -1000L, 1000L);
    percent = relative ? 100 + number : number;
  } else if (!v.empty() && is_digit(v[0]) && !pitch) {
    // A bare number is a rate in words per minute.
    return static_cast<uint16_t>(std::clamp(std::strtol(v.c_str(), nullptr, 10), 0L, 65535L));
  }
  // Also stops a negative percentage. At 400 percent of the largest uint16_t the product still
  // fits a 32-bit long, and the last clamp makes the cast lossless.
  percent = std::clamp(percent, 0L, 400L);
  const long result = static_cast<long>(normal) * percent / 100;
  return static_cast<uint16_t>(std::clamp(result, 0L, pitch ? 100L : 65535L));
}

// "characters": each letter and figure on its own, so that letters are spelled.
std::string spelled(std::string_view text) {
  // "ab c" becomes "A B C": plan_speech spells capitals that stand alone beside each other, so the
  // letters are raised and set apart by blanks.
  std::string out;
  for (const char c : text) {
    if (is_blank(c)) {
      continue;
    }
    out += std::string(out.empty() ? "" : " ");
    if (is_digit(c)) {
      out += digit_words(std::string(1, c));
    } else if (c >= 'a' && c <= 'z') {
      out += static_cast<char>(c - 'a' + 'A');
    } else {
      out += c;
    }
  }
  return out;
}

// Commas and blanks are skipped, so "1,234" is 1234. A sign, a point or a letter gives nothing,
// and the caller then says the text as it stands.
std::optional<uint64_t> whole_number(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (is_digit(c)) {
      digits += c;
    } else if (c != ',' && !is_blank(c)) {
      return std::nullopt;
    }
  }
  // Fifteen digits always fit uint64_t, so strtoull cannot overflow.
  if (digits.empty() || digits.size() > 15) {
    return std::nullopt;
  }
  return std::strtoull(digits.c_str(), nullptr, 10);
}

// Digit groups apart by signs or blanks, digit by digit with a pause between groups.
std::string telephone(std::string_view text) {
  std::string out;
  std::string group;
  bool plus = false;  // "+1": the country code after "plus"
  // Says the group gathered so far and does nothing for an empty one, so a run of signs such as ")
  // " makes a single pause. The plus is cleared once used, so it goes before the first group
  // alone.
  auto flush = [&] {
    if (!group.empty()) {
      out += std::string(out.empty() ? "" : ", ") + (plus ? "plus " : "") + digit_words(group);
      group.clear();
      plus = false;
    }
  };
  for (const char c : text) {
    if (is_digit(c)) {
      group += c;
    } else if (c == '+' && out.empty() && group.empty()) {
      plus = true;
    } else {
      flush();
    }
  }
  // The last group has no sign after it to end it.
  flush();
  return out;
}

// A date in the order `format` gives (mdy, dmy or ymd), written with / - or . between
// its parts, as the normaliser reads a month/day/year date.
std::string date(std::string_view text, std::string_view format) {
  // Starts with one empty part so that back() is valid. A new part opens only after a filled one,
  // so repeated signs count once and a sign at the end leaves one empty part to take off.
  std::vector<std::string> parts(1);
  for (const char c : text) {
    if (is_digit(c)) {
      parts.back() += c;
    } else if (!parts.back().empty()) {
      parts.emplace_back();
    }
  }
  if (parts.back().empty()) {
    parts.pop_back();
  }
  const std::string f = folded(format.empty() ? "mdy" : format);
  // Without exactly three numbers and three format letters the text is returned unchanged.
  if (parts.size() != 3 || f.size() != 3) {
    return std::string(text);
  }
  std::string month, day, year;
  // Letter k of the format names part k: "5.3.99" with "dmy" gives day 5, month 3, year 99 and so
  // "3/5/99". A letter other than m or d counts as the year.
  for (size_t k = 0; k < 3; ++k) {
    (f[k] == 'm' ? month : f[k] == 'd' ? day : year) = parts[k];
  }
  return month + "/" + day + "/" + year;
}

// Goes through the document once. Text gathers in text_ and becomes a piece when the rate or pitch
// changes or the document ends; inside say-as it goes to held_ instead, and inside sub it is
// dropped. run moves the pieces out, so a Reader serves one document.
class Reader {
 public:
  Reader(uint16_t rate, uint16_t pitch)
      : rates_{rate}, pitches_{pitch}, said_rate_(rate), said_pitch_(pitch) {}

  std::vector<SsmlPiece> run(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
      // Tested before the general "<!" case because a comment may contain ">". One that is not
      // closed takes the rest of the document.
      if (s.substr(i, 4) == "<!--") {
        const size_t end = s.find("-->", i + 4);
        i = end == std::string_view::npos ? s.size() : end + 3;
        continue;
      }
      if (s[i] == '<' && i + 1 < s.size() && (s[i + 1] == '?' || s[i + 1] == '!')) {
        const size_t end = s.find('>', i);
        i = end == std::string_view::npos ? s.size() : end + 1;
        continue;
      }
      size_t end = 0;
      if (s[i] == '<') {
        if (const std::optional<Tag> tag = read_tag(s, i, &end)) {
          element(*tag);
          i = end;
          continue;
        }
      }
      // The search starts one past i, so a "<" that opened no tag is taken as text and the loop
      // moves on.
      const size_t next = std::min(s.find('<', i + 1), s.size());
      // Entities are decoded only after the tags are cut out, so "&lt;" becomes a "<" that cannot
      // open a tag.
      content(decode_entities(s.substr(i, next - i)));
      i = next;
    }
    flush();
    return std::move(pieces_);
  }

 private:
  void content(const std::string& text) {
    if (skipping_ > 0) {
      return;
    }
    if (!say_as_.empty()) {
      held_ += text;
      return;
    }
    text_ += text;
  }

  void element(const Tag& tag) {
    if (tag.name == "break" && !tag.closing) {
      const std::string strength = folded(tag.attribute("strength"));
      const std::string time = folded(tag.attribute("time"));
      constexpr long kLongest = 1'000'000;  // no pause is longer than this many ms
      long ms = std::clamp(std::strtol(time.c_str(), nullptr, 10), 0L, kLongest);
      // The "s" of "ms" must not count as seconds: "250ms" stays 250 and gives a comma, "2s"
      // becomes 2000 and gives a full stop. The clamp above keeps the product at 1,000,000,000 or
      // less, within a 32-bit long.
      if (time.size() > 1 && time.back() == 's' && time[time.size() - 2] != 'm') {
        ms *= 1000;
      }
      const bool long_pause = strength == "strong" || strength == "x-strong" || ms >= 500;
      // A strength of "none" makes no pause, even with a time given.
      if (strength != "none") {
        text_ += long_pause ? ". " : ", ";
      }
    } else if (tag.name == "say-as") {
      if (!tag.closing && !tag.empty) {
        say_as_ = folded(tag.attribute("interpret-as"));
        format_ = tag.attribute("format");
        held_.clear();
      } else if (tag.closing) {
        // interpreted reads say_as_ and held_, so it has to run before say_as_ is cleared. The
        // blanks keep the words apart from their neighbours; flush removes doubled ones.
        text_ += " " + interpreted() + " ";
        say_as_.clear();
      }
    } else if (tag.name == "sub") {
      if (!tag.closing) {
        text_ += " " + tag.attribute("alias") + " ";
        // A count rather than a flag, so an inner sub's end does not switch the text of the outer
        // one back on. An empty sub has no closing tag and is not counted.
        skipping_ += tag.empty ? 0 : 1;
      } else if (skipping_ > 0) {
        --skipping_;
      }
    } else if (tag.name == "prosody") {
      if (!tag.closing && !tag.empty) {
        const std::string rate = tag.attribute("rate");
        const std::string pitch = tag.attribute("pitch");
        // Percentages are taken of the normal value at the front, not of the enclosing element:
        // "50%" inside "200%" is half the normal rate. A missing attribute repeats the current
        // value, so both stacks grow together and one closing tag pops both.
        rates_.push_back(rate.empty() ? rates_.back() : scaled(rate, rates_.front(), false));
        pitches_.push_back(pitch.empty() ? pitches_.back() : scaled(pitch, pitches_.front(), true));
        change();
      } else if (tag.closing && rates_.size() > 1) {
        rates_.pop_back();
        pitches_.pop_back();
        change();
      }
    } else if (tag.name == "p" || tag.name == "s") {
      text_ += tag.closing ? ". " : " ";
    }
    // Every other tag (speak, voice, emphasis, audio, mark, ...) is markup alone.
  }

  std::string interpreted() {
    if (say_as_ == "characters" || say_as_ == "spell-out") {
      return spelled(held_);
    }
    if (say_as_ == "cardinal" || say_as_ == "number") {
      const std::optional<uint64_t> n = whole_number(held_);
      // What is no whole number is said as written.
      return n ? cardinal_words(*n) : held_;
    }
    if (say_as_ == "ordinal") {
      const std::optional<uint64_t> n = whole_number(held_);
      return n ? ordinal_words(*n) : held_;
    }
    if (say_as_ == "telephone") {
      return telephone(held_);
    }
    if (say_as_ == "date") {
      return date(held_, format_);
    }
    return held_;
  }

  void change() {
    const uint16_t rate = rates_.back();
    const uint16_t pitch = pitches_.back();
    // Text gathered so far belongs to the old rate and pitch, so it must be flushed before the new
    // setting is added. Equal values add nothing and leave the text in one piece.
    if (rate != said_rate_ || pitch != said_pitch_) {
      flush();
    }
    if (rate != said_rate_) {
      pieces_.push_back(SsmlPiece{SsmlPiece::Kind::kRate, "", rate});
      said_rate_ = rate;
    }
    if (pitch != said_pitch_) {
      pieces_.push_back(SsmlPiece{SsmlPiece::Kind::kPitch, "", pitch});
      said_pitch_ = pitch;
    }
  }

  void flush() {
    // Blanks run together; a piece of blanks alone is no piece.
    std::string tidy;
    // "  a   b " becomes "a b": blanks at the start and repeated ones are dropped here, the one at
    // the end by the loop below.
    for (const char c : text_) {
      if (!(c == ' ' && (tidy.empty() || tidy.back() == ' '))) {
        tidy += c;
      }
    }
    while (!tidy.empty() && tidy.back() == ' ') {
      tidy.pop_back();
    }
    if (!tidy.empty()) {
      pieces_.push_back(SsmlPiece{SsmlPiece::Kind::kText, tidy, 0});
    }
    text_.clear();
  }

  // The first entry of each stack is the normal value and is not popped, so back() and front() are
  // valid throughout; the entries above it belong to the open prosody elements.
  std::vector<uint16_t> rates_;
  std::vector<uint16_t> pitches_;
  uint16_t said_rate_;  // the last rate and pitch handed on
  uint16_t said_pitch_;
  std::vector<SsmlPiece> pieces_;
  std::string text_;
  std::string say_as_;  // the interpret-as of an open say-as
  std::string format_;
  std::string held_;  // the text inside it
  int skipping_ = 0;  // inside sub: its text is not said
};

}  // namespace

std::vector<SsmlPiece> read_ssml(std::string_view document, uint16_t normal_rate,
                                 uint16_t normal_pitch) {
  return Reader(normal_rate, normal_pitch).run(document);
}
