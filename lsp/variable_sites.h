// Where a document names a variable: every piece of its lines that is that variable,
// and the one under a position.
#pragma once

#include <cstdint>
#include <vector>

#include "lsp/document_store.h"
#include "lsp/line_tokens.h"

namespace lsp {

struct VariableSite {
  uint32_t line = 0;
  LineToken token;
};

// The variable piece at a position of an analysed document (its line in the text),
// or false.
[[nodiscard]] bool variable_under(const Document& doc, Position p, LineToken* token);

// Every place of an analysed document that names the variable, in line order.
[[nodiscard]] std::vector<VariableSite> variable_sites(const Document& doc, VariableKind kind,
                                                       uint32_t number);

}  // namespace lsp
