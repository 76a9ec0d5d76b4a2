// The driver codes in espeak-ng's phoneme notation, and the speak-string reader.
#include "programs/voice/phonemes.h"

#include <cstring>

// Each code of the module's phoneme table and the en-us mnemonic that says it. Two
// codes may share a sound (K and /C, W and WH, AO and OH) just as several entries of
// the module's table share a name.
//
// | code | espeak | as in      | code | espeak | as in      |
// |------|--------|------------|------|--------|------------|
// | AA   | A:     | father     | D    | d      | dog        |
// | AE   | a      | cat        | F    | f      | fish       |
// | AH   | V      | but        | G    | g      | go         |
// | AO   | O:     | bought     | /H   | h      | house      |
// | AX   | @      | about      | J    | dZ     | judge      |
// | EH   | E      | bet        | K    | k      | kite       |
// | ER   | 3:     | bird       | L    | l      | let        |
// | IH   | I      | bit        | M    | m      | man        |
// | IX   | I#     | roses      | NX   | N      | sing       |
// | IY   | i:     | beet       | N    | n      | no         |
// | OH   | O:     | four       | P    | p      | pen        |
// | UH   | U      | book       | R    | r      | red        |
// | AY   | aI     | bite       | SH   | S      | ship       |
// | AW   | aU     | bout       | S    | s      | sun        |
// | EY   | eI     | bait       | TH   | T      | thin       |
// | OW   | oU     | boat       | T    | t      | top        |
// | UW   | u:     | boot       | V    | v      | van        |
// | B    | b      | bed        | WH   | w      | when       |
// | /C   | k      | cat        | W    | w      | wet        |
// | CH   | tS     | church     | Y    | j      | yes        |
// | DH   | D      | the        | ZH   | Z      | measure    |
// | DX   | t#     | better     | Z    | z      | zoo        |
// | Q    | ?      | uh-oh      | RX   | r-     | car        |
// | LX   | l      | full       | QX   | _      | (a pause)  |
//
// The blank (entry 48) is a word break and needs no mnemonic.
const std::array<PhonemeCode, 48> kPhonemeCodes = {{
    {"AA", "A:", "father"}, {"AE", "a", "cat"},     {"AH", "V", "but"},   {"AO", "O:", "bought"},
    {"AX", "@", "about"},   {"EH", "E", "bet"},     {"ER", "3:", "bird"}, {"IH", "I", "bit"},
    {"IX", "I#", "roses"},  {"IY", "i:", "beet"},   {"OH", "O:", "four"}, {"UH", "U", "book"},
    {"AY", "aI", "bite"},   {"AW", "aU", "bout"},   {"EY", "eI", "bait"}, {"OW", "oU", "boat"},
    {"UW", "u:", "boot"},   {"B", "b", "bed"},      {"/C", "k", "cat"},   {"CH", "tS", "church"},
    {"DH", "D", "the"},     {"D", "d", "dog"},      {"F", "f", "fish"},   {"G", "g", "go"},
    {"/H", "h", "house"},   {"J", "dZ", "judge"},   {"K", "k", "kite"},   {"L", "l", "let"},
    {"M", "m", "man"},      {"NX", "N", "sing"},    {"N", "n", "no"},     {"P", "p", "pen"},
    {"R", "r", "red"},      {"SH", "S", "ship"},    {"S", "s", "sun"},    {"TH", "T", "thin"},
    {"T", "t", "top"},      {"V", "v", "van"},      {"WH", "w", "when"},  {"W", "w", "wet"},
    {"Y", "j", "yes"},      {"ZH", "Z", "measure"}, {"Z", "z", "zoo"},    {"DX", "t#", "better"},
    {"Q", "?", "uh-oh"},    {"RX", "r-", "car"},    {"LX", "l", "full"},  {"QX", "_", "(a pause)"},
}};

namespace {

// espeak-ng reads its phoneme input by the longest mnemonic at each place, so some
// neighbours run together into another phoneme ("t" "S" is read as "tS", "a" "I" as
// "aI"). These are all such pairs among the mnemonics above, worked out against the
// en-us inventory; a "|" between them keeps the two apart.
constexpr std::array<std::array<const char*, 2>, 12> kRunTogether = {{
    {"a", "a"},
    {"a", "I"},
    {"a", "I#"},
    {"a", "U"},
    {"a", "aI"},
    {"a", "aU"},
    {"U", "@"},
    {"aI", "@"},
    {"aI", "3:"},
    {"aU", "@"},
    {"d", "Z"},
    {"t", "S"},
}};

bool run_together(const PhonemeCode* before, const PhonemeCode* after) {
  for (const auto& pair : kRunTogether) {
    if (std::strcmp(pair[0], before->espeak) == 0 && std::strcmp(pair[1], after->espeak) == 0) {
      return true;
    }
  }
  return false;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

const PhonemeCode* match_code(std::string_view text) {
  for (const size_t length : {size_t{2}, size_t{1}}) {
    if (text.size() < length) {
      continue;
    }
    for (const PhonemeCode& entry : kPhonemeCodes) {
      if (std::strlen(entry.code) == length && text.substr(0, length) == entry.code) {
        return &entry;
      }
    }
  }
  return nullptr;
}

void Utterance::open_word() {
  if (!text_.empty() && text_.back() != ' ') {
    text_ += ' ';
  }
  text_ += "[[";
  in_word_ = true;
  last_ = nullptr;
}

void Utterance::close_word() {
  if (in_word_) {
    text_ += "]]";
    in_word_ = false;
  }
}

void Utterance::punctuate(char mark) {
  close_word();
  // A mark with no word before it would only be read out or ignored.
  if (text_.empty() || text_.back() != ']') {
    return;
  }
  text_ += mark;
  if (mark == '.' || mark == '!' || mark == '?') {
    sentence_ended_ = true;
  }
}

void Utterance::add(std::string_view dollar_text) {
  const size_t end = dollar_text.find('$');
  std::string upper_text(dollar_text.substr(0, end));
  for (char& c : upper_text) {
    c = upper(c);
  }
  const std::string_view text = upper_text;
  size_t i = 0;
  while (i < text.size()) {
    if (const PhonemeCode* code = match_code(text.substr(i))) {
      if (!in_word_) {
        open_word();
      } else if (last_ != nullptr && run_together(last_, code)) {
        text_ += '|';
      }
      text_ += code->espeak;
      last_ = code;
      i += std::strlen(code->code);
      continue;
    }
    const char c = text[i++];
    switch (c) {
      case ',':
      case ';':
      case ':':
      case '.':
      case '!':
      case '?':
        punctuate(c);
        break;
      case '\'':
      case '{':
        break;  // word characters of the translator that have no sound of their own
      default:
        if (!is_alnum(c)) {
          close_word();  // a blank, a control character or another separator
          if (!text_.empty() && text_.back() != ' ') {
            text_ += ' ';
          }
        }
        // a letter or digit that begins no code is skipped
        break;
    }
  }
  close_word();
}

std::string Utterance::take() {
  std::string out;
  out.swap(text_);
  // A trailing blank says nothing; the next utterance starts afresh.
  while (!out.empty() && out.back() == ' ') {
    out.pop_back();
  }
  in_word_ = false;
  last_ = nullptr;
  sentence_ended_ = false;
  return out;
}

std::string espeak_input(std::string_view dollar_text) {
  Utterance utterance;
  utterance.add(dollar_text);
  return utterance.take();
}
