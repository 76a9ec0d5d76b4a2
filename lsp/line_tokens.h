// The pieces of one script line as the editor colours and searches them: the
// statement keyword, SET's option, labels, variables by kind, operand keywords (status
// words, colour names, ON/OFF), strings, numbers, operators and comments, cut from the
// line's text once its statement is known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lsp/analysis.h"

namespace lsp {

enum class TokenKind : uint8_t {
  kKeyword,
  kOption,
  kLabel,
  kVariable,
  kString,
  kNumber,
  kOperator,
  kComment,
  kValue,  // an operand keyword: SUCCESS, BLACK, ON
};

enum class VariableKind : uint8_t { kNumeric, kString, kDynamic };

// A piece: byte columns [begin, end) of the line.
struct LineToken {
  TokenKind kind;
  size_t begin = 0;
  size_t end = 0;
  VariableKind variable = VariableKind::kNumeric;  // for kVariable
  uint32_t number = 0;                             // the variable's number
  bool assigned = false;  // a variable the statement sets (an Nn or Sn operand)
};

// The pieces of line `line_no` of an analysed document, in column order. A line that
// did not parse gives its strings, numbers and comment only.
[[nodiscard]] std::vector<LineToken> line_tokens(std::string_view line, uint32_t line_no,
                                                 const Analysis& analysis);

// Whether the word is an operand keyword: a grammar colour name begins it (colours
// take any longer spelling, REDDISH), or a name of the writer's operand-keyword table
// does, case folded; a table name of fewer than four characters, or one the table ends
// with a blank, must be the whole word (ON, not ONCE).
[[nodiscard]] bool is_operand_keyword(std::string_view word);

// The variable named by the piece ("N12"), upper case.
[[nodiscard]] char variable_letter(VariableKind kind);

}  // namespace lsp
