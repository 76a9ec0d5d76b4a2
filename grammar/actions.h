// The two action hooks of the grammar table: NAME_ACTION (opcode NAME) and
// GRAMMAR_ACTION (opcode ACTION: SKIP_WORD, EMIT_WORDS, CHAR_RANGE), and the table
// that turns a descriptor's far pointer into a hook. The engine calls them.
#pragma once

#include <cstdint>
#include <span>

#include "grammar/tvect.h"

// What the engine hands an action, and what a successful action hands back.
struct ActionCall {
  std::span<const uint8_t> element;  // the calling element: opcode, n, n words
  const uint8_t* text;               // the statement line, NUL-terminated
  uint16_t text_length;              // characters before the NUL
  uint16_t position;                 // in: text position; out on success: the new one
  TvectWriter tvect;                 // in: the token count; out on success: the new one
};
using ActionHook = bool (*)(ActionCall& call);

// Selectors, the first word of an ACTION element.
inline constexpr uint16_t kSkipWord = 0;
inline constexpr uint16_t kEmitWords = 1;
inline constexpr uint16_t kCharRange = 2;

// Reads a name (letters, digits, "^", "_") after skipping blanks and completes the
// NAME token whose kind byte the engine has written: a length byte, then the
// characters as written. Fails when no character is found, when the name does not
// fit the TVECT (0xFD) or when it is longer than a token can count (255).
[[nodiscard]] bool NAME_ACTION(ActionCall& call);

// Runs the action that the element's first word selects: SKIP_WORD moves past word
// characters and always succeeds; EMIT_WORDS appends the further words (fails when
// they do not fit); CHAR_RANGE succeeds when the next non-blank character, folded to
// upper case, equals the low word or lies between the low and high words, and then
// stands on it. No words, or a first word of 3 or more, fails.
[[nodiscard]] bool GRAMMAR_ACTION(ActionCall& call);

// The hook a descriptor's far pointer names; nullptr when the pointer is absent
// (both words 0x0000 or both 0xFFFF) or names no hook.
[[nodiscard]] ActionHook resolve_action_hook(uint32_t far_pointer);

// Letters, digits, "^" and "_"; bytes 128 and above never are.
[[nodiscard]] bool is_word_char(uint8_t ch);
