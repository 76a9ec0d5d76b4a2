// The output writer: each parsed label or statement line, and each line that
// failed to parse, written to the output script in the form the run options
// choose, through a 2048-byte output buffer. Rewrites the line buffer in place.
#pragma once

#include <cstdint>
#include <span>

inline constexpr uint16_t kOutputBufferSize = 2048;

void WRITE_STATEMENT();   // statement code 0 or a statement; uses line_buffer and tvect
void WRITE_ERROR_LINE();  // a line that failed to parse
[[nodiscard]] bool PUT_OUTPUT(const uint8_t* bytes, uint16_t count);
[[nodiscard]] bool FLUSH_OUTPUT();  // writes the buffer; the fill count stays
void WRITE_LINE(const uint8_t* text, uint16_t length);

// Empties the output buffer; the compiler calls it before every run.
void reset_writer();

// The text steps. Each rewrites the text line_buffer[0, length) in place, stores
// a NUL after the result and gives the new length (at most kLineChars). Quoted
// text ("..." with `x pairs inside) is copied unchanged by every step.
//
// Leading blanks, a ';' comment and trailing blanks removed.
[[nodiscard]] uint16_t STRIP_COMMENT(uint16_t length);
// Each run of blanks made one blank.
[[nodiscard]] uint16_t COLLAPSE_BLANKS(uint16_t length);
// Blanks dropped beside the operator characters = + - / * \ ^ & | ~ , and blank.
[[nodiscard]] uint16_t DROP_OPERATOR_BLANKS(uint16_t length);
// A label longer than 9 characters cut to 8, without trailing blanks, and ':'.
[[nodiscard]] uint16_t COMPACT_LABEL(uint16_t length);
// The leading keyword words of the statement in tvect cut to 4 characters.
[[nodiscard]] uint16_t SHORTEN_KEYWORDS(uint16_t length);
// STRIP_COMMENT, COLLAPSE_BLANKS, DROP_OPERATOR_BLANKS and then SHORTEN_KEYWORDS'
// cut of the first `words` words, in one pass over the NUL-terminated text of the
// line buffer (at most kLineChars): what every text form starts from.
[[nodiscard]] uint16_t COMPACT_LINE(unsigned words = 0);
// The statement keyword (or assigned variable) of the statement in tvect
// replaced by a two-byte token, where the statement has one.
[[nodiscard]] uint16_t TOKENIZE_STATEMENT(uint16_t length);
// After a token, operand keywords outside quoted text replaced by one byte each.
[[nodiscard]] uint16_t TOKENIZE_OPERANDS(uint16_t length);

// A name found by LOOKUP_NAME: its position in the table (from 1) and length.
struct NameMatch {
  uint8_t position;
  uint8_t length;
};
// Walks a length-prefixed name table in order and gives the first name that
// matches line_buffer at `position` (letters without regard to case) and ends
// within `length`. False when none does.
[[nodiscard]] bool LOOKUP_NAME(std::span<const uint8_t> table, uint16_t position, uint16_t length,
                               NameMatch* found);
// LOOKUP_NAME in the operand keywords, walking only the names that begin with the
// character at `position`.
[[nodiscard]] bool LOOKUP_OPERAND_KEYWORD(uint16_t position, uint16_t length, NameMatch* found);
// LOOKUP_NAME at the start of the line in a variable-name table (writer_tables.h):
// `count` names, the capital `letter` with the numbers count - 1 down to 0, read off
// the line instead of walked.
[[nodiscard]] bool LOOKUP_VARIABLE(uint8_t letter, uint8_t count, uint16_t length,
                                   NameMatch* found);
