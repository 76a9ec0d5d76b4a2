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
size_t address_end(std::string_view s, size_t from) {
  size_t end = from;
  while (end < s.size() && (is_alnum(s[end]) || sign_name(s[end]) != nullptr)) {
    ++end;
  }
  while (end > from && !is_alnum(s[end - 1]) && s[end - 1] != '/') {
    --end;
  }
  return end;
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
      const std::string_view part = address.substr(i, run - i);
      // "www" is three letters, said one by one.
      add(part.size() == 3 && folded_at(part, 0, "www") ? "W W W" : part);
    } else {
      add(sign_name(address[i]));
      run = i + 1;
    }
    i = run;
  }
  return words;
}

}  // namespace

std::optional<RuleMatch> read_address(std::string_view s, size_t at) {
  if (at > 0 && (is_alnum(s[at - 1]) || s[at - 1] == '@' || s[at - 1] == '.')) {
    return std::nullopt;
  }
  size_t from = at;
  for (const std::string_view scheme : {"https://", "http://"}) {
    if (folded_at(s, at, scheme)) {
      from = at + scheme.size();
      break;
    }
  }
  const size_t end = address_end(s, from);
  const std::string_view address = s.substr(from, end - from);
  const bool web = from != at || folded_at(s, at, "www.");
  // An e-mail address: one "@" with a name before it and a point in the part after it.
  const size_t at_sign = address.find('@');
  const bool mail = !web && at_sign != std::string_view::npos && at_sign > 0 &&
                    address.find('@', at_sign + 1) == std::string_view::npos &&
                    address.find('.', at_sign) != std::string_view::npos &&
                    address.find('.', at_sign) < address.size() - 1 &&
                    address.find('.', at_sign) > at_sign + 1;
  if ((!web && !mail) || address.empty() || address.find('.') == std::string_view::npos) {
    return std::nullopt;
  }
  return RuleMatch{end, spoken(address)};
}
