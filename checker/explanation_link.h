// Where a finding's code is explained: its section of taviq-check.md in the installed
// docs, for taviq-check's help and --explain, the SARIF rules and the language
// server's code descriptions.
#pragma once

#include <string>

#include "checker/codes.h"

namespace checker {

// The folder the docs are installed in, from the install prefix the build was
// configured with ("/usr/local/share/doc/taviq").
[[nodiscard]] const char* docs_folder();

// The installed page that explains every code: docs_folder() + "/taviq-check.md".
[[nodiscard]] std::string codes_page();

// The section's anchor as the docs' headings give it: "tq101-syntax-error".
[[nodiscard]] std::string explanation_anchor(const CodeInfo& info);

// "file:///usr/share/doc/taviq/taviq-check.md#tq101-syntax-error", the docs folder
// being the one this build installs into (bytes other than letters, digits and
// -._~/ percent-encoded).
[[nodiscard]] std::string explanation_uri(const CodeInfo& info);

}  // namespace checker
