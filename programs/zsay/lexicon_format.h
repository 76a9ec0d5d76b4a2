// The pronouncing lexicon's file (english.lex), written by generators/lexgen and read
// by lexicon.h: every word with one pronunciation in the driver's phoneme codes,
// sorted so that a word is found by binary search in the file as it is read.
//
// | offset      | bytes | what                                                     |
// |-------------|-------|----------------------------------------------------------|
// | 0           | 8     | kLexiconMagic                                            |
// | 8           | 4     | N, the number of entries                                 |
// | 12          | 4     | D, the bytes of the entry area                           |
// | 16          | 4 N   | where each entry begins in the entry area, in key order  |
// | 16 + 4 N    | D     | the entries                                              |
//
// An entry: the key's length K (1 to kLexiconKeyLimit), the key (K bytes of A-Z and
// the apostrophe), the number of phonemes P (1 to kLexiconPhonemeLimit), then P bytes,
// each an index into kDriverCodes (driver_codes.h). Numbers are little-endian. Keys
// are distinct and in ascending byte order. Nothing else is in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr std::string_view kLexiconMagic = "ZSAYLEX1";
inline constexpr size_t kLexiconHeaderBytes = 16;
inline constexpr size_t kLexiconKeyLimit = 63;
inline constexpr size_t kLexiconPhonemeLimit = 63;
// A file larger than this is refused unread.
inline constexpr size_t kLexiconFileLimit = 64u << 20;

constexpr bool is_lexicon_key_char(char c) { return (c >= 'A' && c <= 'Z') || c == '\''; }
