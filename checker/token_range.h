// How far the token at a finding's column reaches, for the gcc form's ~~~ and the
// end columns of JSON and SARIF.
#pragma once

#include <cstdint>
#include <string_view>

namespace checker {

// The column after the token that starts at the 1-based column of the line (its bytes
// without the line end): a quoted string to its closing quote (or the line's end), a
// word of letters, digits, '_' and '$', else the one byte; at blanks, the blanks and
// the token after them. The column itself for a column at or beyond the line's end.
[[nodiscard]] uint32_t token_end_column(std::string_view line, uint32_t column);

}  // namespace checker
