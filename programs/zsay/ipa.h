// --ipa: a line of --phonemes (capture.h's phoneme_line) in the International Phonetic
// Alphabet, through the table of driver_codes.h.
#pragma once

#include <string>
#include <string_view>

// Each driver code becomes its IPA; a blank stays a blank between words, the "_" of a
// short break becomes one too, and signs (",", ".") stay as they are.
std::string ipa_line(std::string_view phonemes);
