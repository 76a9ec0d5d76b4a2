// The spelling the canonical layout writes for a statement keyword or a SET option, by
// keyword style. Reads the statement catalogue; knows nothing of the layout.
#pragma once

#include "grammar/statements.h"

namespace formatter {

// The full spelling of a statement's keyword (MESSAGE, HANGUP, ENDIF). Until the
// catalogue names it, the keyword as the grammar matches it.
[[nodiscard]] inline const char* full_spelling(const StatementFacts& facts) {
  return facts.keyword;
}
[[nodiscard]] inline const char* full_spelling(const SetOptionFacts& facts) {
  return facts.keyword;
}

}  // namespace formatter
