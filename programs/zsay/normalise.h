// Text normalisation for zsay: rewrites a line of English as the speech module's
// letter-to-sound rules can read it, before the module sees it. Figures become words
// (cardinals, decimals, negatives, ordinals, years, times, money, percentages), common
// abbreviations are spelled out, and the text is brought to 7-bit ASCII
// (transliterate.h). What is spoken and how stays the module's business.
#pragma once

#include <string>
#include <string_view>

// The line as words the module can read. The result holds no byte of 0x80 or above;
// text with nothing to rewrite comes back unchanged.
std::string normalise(std::string_view line);
