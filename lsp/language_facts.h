// What completion and hover offer, from the statement catalogue and the grammar's
// colour names.
#pragma once

#include "lsp/server.h"

namespace lsp {

[[nodiscard]] const LanguageFacts& language_facts();

}  // namespace lsp
