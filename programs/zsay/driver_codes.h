// The voice driver's phoneme codes as zsay knows them: the spelling the module and the
// lexicon use, and the IPA that --ipa shows. The lexicon file stores a code as its
// index here. How the driver says each code is left to the driver.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct DriverCode {
  const char* code;  // as the translator sends it, one or two characters
  const char* ipa;   // UTF-8
};

// | code | IPA | as in  | code | IPA | as in   | code | IPA | as in    |
// |------|-----|--------|------|-----|---------|------|-----|----------|
// | AA   | ɑ   | father | B    | b   | bed     | P    | p   | pen      |
// | AE   | æ   | cat    | /C   | k   | cat     | R    | ɹ   | red      |
// | AH   | ʌ   | but    | CH   | tʃ  | church  | SH   | ʃ   | ship     |
// | AO   | ɔ   | bought | DH   | ð   | the     | S    | s   | sun      |
// | AX   | ə   | about  | D    | d   | dog     | TH   | θ   | thin     |
// | EH   | ɛ   | bet    | F    | f   | fish    | T    | t   | top      |
// | ER   | ɝ   | bird   | G    | ɡ   | go      | V    | v   | van      |
// | IH   | ɪ   | bit    | /H   | h   | house   | WH   | ʍ   | when     |
// | IX   | ɨ   | roses  | J    | dʒ  | judge   | W    | w   | wet      |
// | IY   | i   | beet   | K    | k   | kite    | Y    | j   | yes      |
// | OH   | ɔ   | four   | L    | l   | let     | ZH   | ʒ   | measure  |
// | UH   | ʊ   | book   | M    | m   | man     | Z    | z   | zoo      |
// | AY   | aɪ  | bite   | NX   | ŋ   | sing    | DX   | ɾ   | better   |
// | AW   | aʊ  | bout   | N    | n   | no      | Q    | ʔ   | uh-oh    |
// | EY   | eɪ  | bait   |      |     |         | RX   | ɹ   | car      |
// | OW   | oʊ  | boat   |      |     |         | LX   | ɫ   | full     |
// | UW   | u   | boot   |      |     |         | QX   |     | a pause  |
//
// In the order of the module's phoneme table (the blank, entry 48, is a word break).
inline constexpr std::array<DriverCode, 48> kDriverCodes = {{
    {"AA", "ɑ"},  {"AE", "æ"},  {"AH", "ʌ"}, {"AO", "ɔ"}, {"AX", "ə"}, {"EH", "ɛ"},  {"ER", "ɝ"},
    {"IH", "ɪ"},  {"IX", "ɨ"},  {"IY", "i"}, {"OH", "ɔ"}, {"UH", "ʊ"}, {"AY", "aɪ"}, {"AW", "aʊ"},
    {"EY", "eɪ"}, {"OW", "oʊ"}, {"UW", "u"}, {"B", "b"},  {"/C", "k"}, {"CH", "tʃ"}, {"DH", "ð"},
    {"D", "d"},   {"F", "f"},   {"G", "ɡ"},  {"/H", "h"}, {"J", "dʒ"}, {"K", "k"},   {"L", "l"},
    {"M", "m"},   {"NX", "ŋ"},  {"N", "n"},  {"P", "p"},  {"R", "ɹ"},  {"SH", "ʃ"},  {"S", "s"},
    {"TH", "θ"},  {"T", "t"},   {"V", "v"},  {"WH", "ʍ"}, {"W", "w"},  {"Y", "j"},   {"ZH", "ʒ"},
    {"Z", "z"},   {"DX", "ɾ"},  {"Q", "ʔ"},  {"RX", "ɹ"}, {"LX", "ɫ"}, {"QX", ""},
}};

// The index of the code at the start of text, longest first ("DH" before "D"), and its
// length in *length; -1 when text begins with no code. Letters must be upper case.
constexpr int match_driver_code(std::string_view text, size_t* length) {
  int best = -1;
  size_t best_length = 0;
  for (size_t i = 0; i < kDriverCodes.size(); ++i) {
    const std::string_view code = kDriverCodes[i].code;
    if (code.size() > best_length && text.substr(0, code.size()) == code) {
      best = static_cast<int>(i);
      best_length = code.size();
    }
  }
  *length = best_length;
  return best;
}

// The index of a whole code ("NX"), or -1.
constexpr int driver_code_index(std::string_view code) {
  for (size_t i = 0; i < kDriverCodes.size(); ++i) {
    if (code == kDriverCodes[i].code) {
      return static_cast<int>(i);
    }
  }
  return -1;
}
