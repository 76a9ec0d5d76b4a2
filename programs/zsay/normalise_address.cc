// Web and e-mail addresses read as people read them: the parts between the signs as
// words, figures digit by digit, each sign by its name.
#include <array>

#include "programs/zsay/normalise_rules.h"
#include "programs/zsay/number_words.h"

namespace {

bool is_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool folded_at(std::string_view s, size_t at, std::string_view word) {
  if (s.size() - at < word.size()) {
    return false;
  }
  for (size_t k = 0; k < word.size(); ++k) {
    if (lower(s[at + k]) != word[k]) {
      return false;
    }
  }
  return true;
}

struct SignName {
  char sign;
  const char* name;
};
constexpr std::array<SignName, 12> kSignNames = {{{'.', "dot"},
                                                  {'/', "slash"},
                                                  {'-', "dash"},
                                                  {'_', "underscore"},
                                                  {'@', "at"},
                                                  {':', "colon"},
                                                  {'?', "question mark"},
                                                  {'=', "equals"},
                                                  {'&', "and"},
                                                  {'#', "hash"},
                                                  {'~', "tilde"},
                                                  {'+', "plus"}}};

const char* sign_name(char c) {
  for (const SignName& n : kSignNames) {
    if (n.sign == c) {
      return n.name;
    }
  }
  return nullptr;
}

// The end of an address from `from`: its characters run on while each is a letter, a
// figure or a sign with a name; signs at the end (a sentence's point) are no part of it.
// Other than a web address, it also ends where a figure meets a letter: a figure there
// is said apart from the letters, so the words on either side are read on their own.
size_t address_end(std::string_view s, size_t from, bool web) {
  size_t end = from;
  while (end < s.size() && is_address_char(s[end])) {
    if (!web && end > from && is_alnum(s[end - 1]) && is_alnum(s[end]) &&
        is_digit(s[end - 1]) != is_digit(s[end])) {
      break;
    }
    ++end;
  }
  while (end > from && !is_alnum(s[end - 1]) && s[end - 1] != '/') {
    --end;
  }
  return end;
}

// An e-mail address as they are written: a name of letters, figures and . _ % + - (or
// with after_words the rest of one already begun), one "@", then two or more names of
// letters, figures and hyphens with a point between each.
bool is_mail(std::string_view address, bool after_words) {
  const size_t at_sign = address.find('@');
  if (at_sign == std::string_view::npos || (at_sign == 0 && !after_words) ||
      address.find('@', at_sign + 1) != std::string_view::npos) {
    return false;
  }
  for (size_t k = 0; k < at_sign; ++k) {
    const char c = address[k];
    if (!is_alnum(c) && c != '.' && c != '_' && c != '%' && c != '+' && c != '-') {
      return false;
    }
  }
  size_t labels = 0;
  size_t label_start = at_sign + 1;
  for (size_t k = at_sign + 1; k <= address.size(); ++k) {
    if (k == address.size() || address[k] == '.') {
      if (k == label_start) {
        return false;  // an empty name: ".." or a point at an end
      }
      ++labels;
      label_start = k + 1;
    } else if (!is_alnum(address[k]) && address[k] != '-') {
      return false;
    }
  }
  if (labels < 2) {
    return false;
  }
  return true;
}

std::string spoken(std::string_view address) {
  std::string words;
  auto add = [&](std::string_view w) {
    if (!words.empty()) {
      words += ' ';
    }
    words += w;
  };
  size_t i = 0;
  while (i < address.size()) {
    size_t run = i;
    if (is_digit(address[i])) {
      while (run < address.size() && is_digit(address[run])) {
        ++run;
      }
      add(digit_words(address.substr(i, run - i)));
    } else if (is_alnum(address[i])) {
      while (run < address.size() && is_alnum(address[run]) && !is_digit(address[run])) {
        ++run;
      }
      // In lower case, as an address is the same in any case, and so that no rule
      // for capitals (a title, a month, a numeral) reads its words again; "www" is
      // three letters, said one by one.
      std::string part(address.substr(i, run - i));
      for (char& c : part) {
        c = lower(c);
      }
      add(part == "www" ? "w w w" : part);
    } else {
      add(sign_name(address[i]));
      run = i + 1;
    }
    i = run;
  }
  return words;
}

}  // namespace

bool is_address_char(char c) { return is_alnum(c) || sign_name(c) != nullptr; }

std::optional<RuleMatch> read_address(std::string_view s, size_t at, bool after_words) {
  if (at >= s.size() || !is_address_char(s[at])) {
    return std::nullopt;
  }
  size_t from = at;
  for (const std::string_view scheme : {"https://", "http://"}) {
    if (folded_at(s, at, scheme)) {
      from = at + scheme.size();
      break;
    }
  }
  const bool web = from != at || folded_at(s, at, "www.");
  const size_t end = address_end(s, from, web);
  const std::string_view address = s.substr(from, end - from);
  // "www." alone is still said, so that no word said after it joins it into an address.
  if (web && from == at && address.size() == 3) {
    return RuleMatch{at + 4, "w w w dot", false};
  }
  bool letters = false;
  for (const char c : address) {
    letters = letters || is_alnum(c);
  }
  if (web ? address.find('.') != std::string_view::npos : is_mail(address, after_words)) {
    // A point after it stands apart, so that its last word never reads as an
    // abbreviation ("st.") when the words are read again.
    return RuleMatch{end, spoken(address) + (end < s.size() && s[end] == '.' ? " " : ""), false};
  }
  // Text with an "@" that is no address is left as it is, whole: no other rule reads a
  // part of it, which would make a part of it an address when read again.
  if (!web && letters && address.find('@') != std::string_view::npos) {
    return RuleMatch{end, std::string(address), true};
  }
  return std::nullopt;
}
