// A statement's operand forms as a completion snippet: each operand the catalogue
// lists becomes a placeholder, a choice of listed values a choice.
#pragma once

#include <string>
#include <string_view>

namespace lsp {

// "SPELLING ${1:number}, ${2:Nn}" for the operands "number, Nn"; optional operands
// ("[number]") are left out, "ON/OFF" becomes ${1|ON,OFF|}. No operands: the spelling.
[[nodiscard]] std::string operand_snippet(std::string_view spelling, std::string_view operands);

}  // namespace lsp
