// Reading a checked line again for what a finding names: the column of a label or a
// variable, the text at a syntax error; and a name as a shell word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "checks/findings.h"

namespace checker {

// The position in the NUL-terminated line of the last place where the label's
// characters stand (blanks between them allowed, letters in either case) at the
// start of a word; 0 when there is none.
[[nodiscard]] uint16_t label_column(const uint8_t* asciiz_line, const LabelName& name);

// The position of the first variable written with this letter and number (blanks,
// signs and 0x hexadecimal as the grammar reads them); 0 when there is none.
[[nodiscard]] uint16_t variable_column(const uint8_t* asciiz_line, char letter, uint32_t number);

// What stands at a syntax error: unexpected 'X', or the end of the line (of a line
// cut at 256 characters when cut is set).
[[nodiscard]] std::string unexpected_text(const uint8_t* asciiz_line, uint16_t position, bool cut);

// The word as one shell word: as it is when it needs no quoting, else in single
// quotes; a word with control bytes as $'...' with C escapes, which keeps it on one
// line.
[[nodiscard]] std::string shell_word(std::string_view word);

}  // namespace checker
