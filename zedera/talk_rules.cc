// The built-in pronunciation tables: the bytes that rulesasm made from talk.rules.

#include "zedera/talk_rules.inc"

#include "zedera/talk.h"

static_assert(kRulesLayout.size == kRulesBytes.size());
static_assert(kRulesLayout.letter_index + 2 * kLetterCount <= kRulesLayout.size);
static_assert(kRulesLayout.digit_index + 2 * kDigitCount <= kRulesLayout.size);
static_assert(kRulesLayout.phoneme_table > 0, "a reference of 0 ends a reference list");

std::span<const uint8_t> rules_bytes() { return kRulesBytes; }

const RulesLayout& rules_layout() { return kRulesLayout; }
