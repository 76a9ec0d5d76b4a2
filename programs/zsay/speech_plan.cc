// Cutting a line into words and what lies between them, and choosing for each word the
// lexicon or the module.
#include "programs/zsay/speech_plan.h"

#include "programs/zsay/pronounce.h"

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// What the module gathers into a word: letters, digits, apostrophes and "{".
bool is_word_char(char c) { return is_letter(c) || is_digit(c) || c == '\'' || c == '{'; }
// Signs the driver reads in a phonetic string as it does after words: pauses and ends.
bool is_phonetic_sign(char c) {
  return c == ' ' || c == ',' || c == ';' || c == ':' || c == '.' || c == '!' || c == '?';
}

class Planner {
 public:
  explicit Planner(const Lexicon& lexicon) : lexicon_(lexicon) {}

  std::vector<SpeechPart> run(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
      if (!is_word_char(s[i])) {
        sign(s[i++]);
        continue;
      }
      size_t end = i;
      while (end < s.size() && is_word_char(s[end])) {
        ++end;
      }
      // Apostrophes around a word are quotes ("dogs'" is said as "dogs").
      while (i < end && s[i] == '\'') {
        sign(s[i++]);
      }
      size_t word_end = end;
      while (word_end > i && s[word_end - 1] == '\'') {
        --word_end;
      }
      word(s.substr(i, word_end - i), spelled_letter(s, i, word_end));
      for (size_t k = word_end; k < end; ++k) {
        sign(s[k]);
      }
      i = end;
    }
    return std::move(parts_);
  }

 private:
  // A capital letter alone beside another ("A B C", "U S A") is spelled, not read as
  // the word "a".
  bool spelled_letter(std::string_view s, size_t start, size_t end) {
    const bool single = end == start + 1 && s[start] >= 'A' && s[start] <= 'Z';
    size_t next = end;
    while (next < s.size() && s[next] == ' ') {
      ++next;
    }
    const bool next_single = next > end && next < s.size() && s[next] >= 'A' && s[next] <= 'Z' &&
                             (next + 1 == s.size() || !is_word_char(s[next + 1]));
    const bool spelled = single && (last_was_letter_ || next_single);
    last_was_letter_ = single;
    return spelled;
  }

  void word(std::string_view w, bool spelled_letter) {
    if (w.empty()) {
      return;
    }
    std::optional<std::string> codes;
    bool plain = true;
    for (const char c : w) {
      plain = plain && (is_letter(c) || c == '\'');
    }
    if (spelled_letter) {
      codes = std::string(letter_name(w[0]));
    } else if (plain) {
      codes = pronounce(lexicon_, w);
    }
    if (codes) {
      SpeechPart& p = part(true);
      if (!p.text.empty() && p.text.back() != ' ') {
        p.text += ' ';
      }
      p.text += *codes;
    } else {
      part(false).text += w;
    }
  }

  void sign(char c) {
    // A hyphen between two words the lexicon says is a break between them.
    if (!parts_.empty() && parts_.back().phonetic && (is_phonetic_sign(c) || c == '-')) {
      parts_.back().text += c == '-' ? ' ' : c;
      return;
    }
    part(false).text += c;
  }

  SpeechPart& part(bool phonetic) {
    if (parts_.empty() || parts_.back().phonetic != phonetic) {
      parts_.push_back(SpeechPart{phonetic, ""});
    }
    return parts_.back();
  }

  const Lexicon& lexicon_;
  std::vector<SpeechPart> parts_;
  bool last_was_letter_ = false;  // the last word was a capital letter alone
};

}  // namespace

std::vector<SpeechPart> plan_speech(const Lexicon& lexicon, std::string_view line) {
  if (lexicon.empty()) {
    return line.empty() ? std::vector<SpeechPart>{}
                        : std::vector<SpeechPart>{SpeechPart{false, std::string(line)}};
  }
  return Planner(lexicon).run(line);
}

std::vector<std::string> phonetic_words(std::string_view phonetic) {
  std::vector<std::string> words;
  std::string current;
  for (const char c : phonetic) {
    if (c == ' ' || is_phonetic_sign(c)) {
      if (!current.empty()) {
        words.push_back(current);
        current.clear();
      }
      if (c != ' ') {
        words.emplace_back(1, c);
      }
    } else {
      current += c;
    }
  }
  if (!current.empty()) {
    words.push_back(current);
  }
  return words;
}
