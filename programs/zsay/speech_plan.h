// A normalised line as the calls zsay makes on the module: the words the lexicon says
// go to its phonetic entry as driver codes, everything else (words the lexicon lacks,
// figures left as they are, signs) to its text entry, where the rules and the
// exception file read them as ever.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "programs/zsay/lexicon.h"

struct SpeechPart {
  bool phonetic;     // driver codes for FAR_PHONETIC, else text for FAR_TALK
  std::string text;  // phonetic: words apart by blanks, with , ; : . ! ? kept
};

// The parts of a line in order; neighbouring parts are of different kinds. A word is a
// run of letters and apostrophes (a quote before or after it is no part of it); the
// parts of a hyphenated word are looked up one by one.
std::vector<SpeechPart> plan_speech(const Lexicon& lexicon, std::string_view line);

// The words and signs of a phonetic part as --phonemes shows them, one string each:
// "DHAX KAET, SAET." gives "DHAX" "KAET" "," "SAET" ".".
std::vector<std::string> phonetic_words(std::string_view phonetic);
