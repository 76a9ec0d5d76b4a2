// UTF-8 text to 7-bit ASCII for the speech module, which reads only 7 bits: accented
// letters become their plain letters, typographic quotes, dashes and ellipses their
// ASCII forms, through the C library's iconv transliteration. Spelling out figures
// is left to normalise.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Decodes one character at the start of text: its code point and the number of bytes
// it takes. A byte that does not begin a well-formed UTF-8 sequence (a stray
// continuation byte, an overlong or cut sequence, a surrogate) is taken alone as the
// Latin-1 character of that value, since text that is not UTF-8 is most often
// Latin-1. text must not be empty.
struct Decoded {
  char32_t code_point;
  size_t length;
};
Decoded decode_utf8(std::string_view text);

// The ASCII spelling of one code point: "e" for U+00E9, "\"" for U+201C, "..." for
// U+2026, "ss" for U+00DF; a blank for a character that has none (U+65E5, a C1
// control). ASCII code points stand for themselves.
std::string ascii_for(char32_t code_point);

// The whole text in ASCII: every character at or above 0x80 replaced by ascii_for.
// The result holds no byte of 0x80 or above.
std::string transliterate(std::string_view text);
