// Percent-encoding of file paths for the URIs taviq-check writes (SARIF locations,
// the links to each code's explanation).
#pragma once

#include <string>
#include <string_view>

namespace checker {

// The bytes of path with every byte other than a letter, a digit, '-', '.', '_', '~'
// and '/' written as %XX (upper-case hex), so that distinct names stay distinct.
[[nodiscard]] std::string percent_encoded(std::string_view path);

}  // namespace checker
