// One word of running text said by the lexicon: its letter case folded, a possessive,
// contraction, plural, -ed or -ing ending taken off and said after the word it was
// added to, an all-capital acronym spelled letter by letter. What is no word of the
// lexicon is left to the module's rules (speech_plan.h decides what goes where).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "programs/zsay/lexicon.h"

// The longest word pronounce looks up; longer ones are left to the module.
inline constexpr size_t kLongestWord = 63;

// The phonemes of a word of letters and apostrophes (no other character) in driver
// codes, a blank between the letters of a spelled acronym; nothing when the lexicon
// cannot say it.
std::optional<std::string> pronounce(const Lexicon& lexicon, std::string_view word);

// The name of a letter (A-Z or a-z) in driver codes: "B" "BIY", "w" "DAHBAXLYUW".
std::string_view letter_name(char letter);
