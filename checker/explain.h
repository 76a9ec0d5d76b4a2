// A code's explanation (what it means, why it matters, an example, the fix, how to
// silence it) from its entry in the finding table, for taviq-check --explain; where
// the installed docs hold it is checker/explanation_link.h.
#pragma once

#include <string>

#include "checker/codes.h"
#include "checker/explanation_link.h"

namespace checker {

// What taviq-check --explain prints for the code: its summary, why it matters, its
// example with what taviq-check says about it, the fix, the ways to silence it and
// where the page is; lines of at most 79 characters but for the example's, each
// ending in "\n".
[[nodiscard]] std::string explanation_text(Code code);

// The ways to silence the code, one a line (a comment before the line, a trailing
// comment, the file-wide comment, the command line and the configuration file).
[[nodiscard]] std::string silencing_text(const CodeInfo& info);

}  // namespace checker
