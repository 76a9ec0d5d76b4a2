// Where a finding's code is explained: its section of taviq-check.md in the installed
// docs, as a file: URI for editors.
#pragma once

#include <string>

#include "checker/codes.h"

namespace checker {

// The section's anchor as the docs' headings give it: "tq101-syntax-error".
[[nodiscard]] std::string explanation_anchor(const CodeInfo& info);

// "file:///usr/share/doc/taviq/taviq-check.md#tq101-syntax-error", the docs folder
// being the one this build installs into.
[[nodiscard]] std::string explanation_uri(const CodeInfo& info);

}  // namespace checker
