// The text-to-phoneme translator: gathers words from the text, translates each by
// the exception dictionary or the letter-to-sound rules, and sends it to the driver.
// Driver calls are in talk_link.cc, the dictionary in talk_exceptions.cc; CLOSE_TALK is
// here, as closing throws the pending word away before the link closes.

#include "zedera/talk.h"

#include "library/utility.h"

namespace {

constexpr uint8_t kCarriageReturn = 0x0D;

// Characters of text, once upper case and 7-bit.
enum class CharClass : uint8_t {
  WORD,       // "'" "0"-"9" "A"-"Z" "{": stored in the word
  SILENT,     // 0x3A-0x40 and "~": end the word, not spoken
  SEPARATOR,  // everything else: ends the word, then spoken as a word of its own
};

constexpr CharClass classify(uint8_t ch) {
  if (ch == '\'' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || ch == '{') {
    return CharClass::WORD;
  }
  if ((ch >= 0x3A && ch <= 0x40) || ch == '~') return CharClass::SILENT;
  return CharClass::SEPARATOR;
}

constexpr bool is_letter(uint8_t ch) { return ch >= 'A' && ch <= 'Z'; }
constexpr bool is_digit(uint8_t ch) { return ch >= '0' && ch <= '9'; }
constexpr bool is_vowel(uint8_t ch) {  // "AEIOUY": Y is a vowel, never a consonant
  return ch == 'A' || ch == 'E' || ch == 'I' || ch == 'O' || ch == 'U' || ch == 'Y';
}
constexpr bool is_consonant(uint8_t ch) {  // "BCDFGHJKLMNPQRSTVWXZ"
  return is_letter(ch) && !is_vowel(ch);
}

constexpr uint8_t to_talk_char(uint8_t ch) {
  ch = static_cast<uint8_t>(ch & 0x7F);
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - ('a' - 'A'));
  return ch;
}

std::array<uint8_t, kWordCapacity> word_buffer{};
uint8_t word_length = 0;
std::array<uint8_t, kPhonemeCapacity + 1> phoneme_buffer{};  // room for the closing '$'
uint16_t phoneme_length = 0;

// The word under the rules and where the pattern of the rule under test begins.
std::span<const uint8_t> rule_word;
size_t match_start = 0;

// A character of the word under the rules; any position outside it reads as 0, so
// the byte before the first character is never a letter.
uint8_t word_at(size_t position) { return position < rule_word.size() ? rule_word[position] : 0; }

uint8_t table_byte(size_t offset) {
  const std::span<const uint8_t> bytes = rules_bytes();
  return offset < bytes.size() ? bytes[offset] : 0;
}

uint16_t table_word(size_t offset) { return read_word(rules_bytes(), offset); }

void append_phoneme_char(uint8_t ch) {
  if (phoneme_length < kPhonemeCapacity) phoneme_buffer[phoneme_length++] = ch;
}

// A rule record, read through bounds-checked accessors.
struct Rule {
  size_t start;
  size_t pattern_length() const { return table_byte(start + 2); }
  size_t pattern() const { return start + 3; }
  size_t context_length() const { return table_byte(pattern() + pattern_length()); }
  size_t context() const { return pattern() + pattern_length() + 1; }
  size_t references() const { return context() + context_length(); }
  size_t end() const { return start + table_word(start); }
};

// Code 4: the character before the match start is not a letter. Consumes nothing.
bool TEST_START() { return match_start == 0 || !is_letter(word_at(match_start - 1)); }

// Code 2: one or more consonants; all of them are consumed.
bool TEST_CONSONANT(size_t* position, size_t* left) {
  if (*left == 0 || !is_consonant(word_at(*position))) return false;
  while (*left > 0 && is_consonant(word_at(*position))) {
    ++*position;
    --*left;
  }
  return true;
}

// Code 3: one or more vowels; all of them are consumed.
bool TEST_VOWEL(size_t* position, size_t* left) {
  if (*left == 0 || !is_vowel(word_at(*position))) return false;
  while (*left > 0 && is_vowel(word_at(*position))) {
    ++*position;
    --*left;
  }
  return true;
}

// Code 5: exactly one consonant, consumed.
bool TEST_ONE_CON(size_t* position, size_t* left) {
  if (*left == 0 || !is_consonant(word_at(*position))) return false;
  ++*position;
  --*left;
  return true;
}

// The context bytes at context (count of them), tested from position with left
// characters after it. Runs taken by codes 2 and 3 are never given back.
bool TEST_RULE(size_t context, size_t count, size_t position, size_t left) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t code = table_byte(context + i);
    if (left == 0) {
      if (code == static_cast<uint8_t>(Context::WORD_END)) return true;
      if (code == static_cast<uint8_t>(Context::WORD_START) && TEST_START()) continue;
      return false;
    }
    const uint8_t ch = word_at(position);
    if (is_letter(code)) {
      if (ch != code) return false;
      ++position;
      --left;
      continue;
    }
    switch (static_cast<Context>(code)) {
      case Context::WORD_END:
        return !is_letter(ch);  // bytes after it are not examined
      case Context::CONSONANTS:
        if (!TEST_CONSONANT(&position, &left)) return false;
        break;
      case Context::VOWELS:
        if (!TEST_VOWEL(&position, &left)) return false;
        break;
      case Context::WORD_START:
        if (!TEST_START()) return false;
        break;
      case Context::ONE_CONSONANT:
        if (!TEST_ONE_CON(&position, &left)) return false;
        break;
      default:
        return false;
    }
  }
  return true;
}

// Does the rule match at position, with left characters from there on?
bool TEST_ENTRY(Rule rule, size_t position, size_t left) {
  const size_t length = rule.pattern_length();
  if (left < length || rule.pattern() + length > rules_bytes().size()) return false;
  if (COMPARE_STRING(rule_word.data() + position, rules_bytes().data() + rule.pattern(),
                     static_cast<int16_t>(length)) != 0) {
    return false;
  }
  match_start = position;
  if (rule.context_length() == 0 || table_byte(rule.context()) == 0) return true;
  return TEST_RULE(rule.context(), rule.context_length(), position + length, left - length);
}

// Consumes the rule's pattern and appends the driver codes of its phonemes, until the
// phoneme buffer is full.
void APPLY_ENTRY(Rule rule, size_t* position) {
  *position += rule.pattern_length();
  for (size_t at = rule.references(); at + 2 <= rule.end(); at += 2) {
    const uint16_t phoneme = table_word(at);
    if (phoneme == 0) return;
    const size_t name_length = table_byte(phoneme);
    const size_t code_length = table_byte(phoneme + 1 + name_length);
    for (size_t i = 0; i < code_length; ++i) {
      if (phoneme_length >= kPhonemeCapacity) return;
      append_phoneme_char(table_byte(phoneme + 2 + name_length + i));
    }
  }
}

// The first rule of the letter's records that matches at position, if any.
bool apply_letter_rules(uint8_t letter, size_t* position) {
  const size_t left = rule_word.size() - *position;
  Rule rule{table_word(rules_layout().letter_index + 2u * static_cast<size_t>(letter - 'A'))};
  for (;;) {
    if (TEST_ENTRY(rule, *position, left)) {
      APPLY_ENTRY(rule, position);
      return true;
    }
    const uint16_t length = table_word(rule.start);
    const Rule next{rule.start + length};
    if (length == 0 || table_word(next.start) == 0 || table_byte(next.pattern()) != letter) {
      return false;
    }
    rule = next;
  }
}

}  // namespace

void TALK(uint8_t ch) {
  if (talk_closed()) return;
  if (ch == kCarriageReturn) {  // tested before bit 7 is cleared
    if (word_length > 0) {
      SAY_WORD();
      word_length = 0;
    }
    return;
  }
  ch = to_talk_char(ch);
  switch (classify(ch)) {
    case CharClass::WORD:
      if (word_length >= kWordCapacity) {
        SAY_WORD();
        word_length = 0;
        return;  // this character is dropped
      }
      word_buffer[word_length++] = ch;
      return;
    case CharClass::SILENT:
      if (word_length > 0) {
        SAY_WORD();
        word_length = 0;
      }
      return;
    case CharClass::SEPARATOR:
      if (word_length > 0) {
        SAY_WORD();
        word_length = 0;
      }
      word_buffer[0] = ch;
      word_length = 1;
      SAY_WORD();
      word_length = 0;
      return;
  }
}

void SAY_WORD() {
  const std::span<const uint8_t> word(word_buffer.data(), word_length);
  const std::span<const uint8_t> translation = find_exception(word);
  if (!translation.empty()) {
    APPLY_XLATION(translation);
  } else {
    APPLY_RULES(word);
  }
  SEND_PHONEMES();
}

void APPLY_RULES(std::span<const uint8_t> word) {
  rule_word = word;
  size_t position = 0;
  while (position < word.size() && phoneme_length < kPhonemeCapacity) {
    const uint8_t ch = word[position];
    if (is_letter(ch) && apply_letter_rules(ch, &position)) continue;
    if (is_digit(ch)) {
      APPLY_ENTRY(Rule{table_word(rules_layout().digit_index + 2u * static_cast<size_t>(ch - '0'))},
                  &position);
      continue;
    }
    append_phoneme_char(ch);
    ++position;
  }
  rule_word = {};
}

void APPLY_XLATION(std::span<const uint8_t> translation) {
  for (uint8_t ch : translation) {
    if (phoneme_length >= kPhonemeCapacity) break;
    if (ch != '$') append_phoneme_char(ch);
  }
  if (phoneme_length < kPhonemeCapacity) append_phoneme_char(' ');
}

void SEND_PHONEMES() {
  if (phoneme_length > 0) {
    phoneme_buffer[phoneme_length] = '$';
    speak_phonemes(phoneme_buffer.data());
  }
  phoneme_length = 0;
}

void discard_pending_word() {
  word_length = 0;
  phoneme_length = 0;
}

// The pending word goes first (it calls no driver), then the link closes.
void CLOSE_TALK() {
  discard_pending_word();
  close_talk_link();
}

uint8_t pending_word_length() { return word_length; }

void reset_translator() {
  word_buffer.fill(0);
  word_length = 0;
  phoneme_buffer.fill(0);
  phoneme_length = 0;
  rule_word = {};
  match_start = 0;
}

uint16_t translate_word(std::span<const uint8_t> word, bool use_dictionary,
                        std::span<uint8_t> out) {
  static std::array<uint8_t, kWordCapacity> tool_word{};
  const size_t length = word.size() < tool_word.size() ? word.size() : tool_word.size();
  for (size_t i = 0; i < length; ++i) tool_word[i] = to_talk_char(word[i]);
  const std::span<const uint8_t> copy(tool_word.data(), length);
  phoneme_length = 0;  // empty between words
  const std::span<const uint8_t> translation =
      use_dictionary ? find_exception(copy) : std::span<const uint8_t>{};
  if (!translation.empty()) {
    APPLY_XLATION(translation);
  } else {
    APPLY_RULES(copy);
  }
  const uint16_t count =
      static_cast<uint16_t>(phoneme_length < out.size() ? phoneme_length : out.size());
  for (uint16_t i = 0; i < count; ++i) out[i] = phoneme_buffer[i];
  phoneme_length = 0;
  return count;
}
