// The spelling the canonical layout writes for a statement keyword or a SET option, by
// keyword style. Reads the statement catalogue; knows nothing of the layout.
#pragma once

#include "grammar/statements.h"

namespace formatter {

// The full spelling of a statement's keyword (MESSAGE, HANGUP, ENDIF) or a SET option's,
// as the catalogue holds it; the keyword as the grammar matches it where it holds none.
[[nodiscard]] constexpr const char* full_spelling(const StatementFacts& facts) {
  return facts.spelling[0] != 0 ? facts.spelling : facts.keyword;
}
[[nodiscard]] constexpr const char* full_spelling(const SetOptionFacts& facts) {
  return facts.spelling[0] != 0 ? facts.spelling : facts.keyword;
}

}  // namespace formatter
