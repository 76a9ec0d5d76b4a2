// Cutting a line of text into the pieces zsay hands to the module one call each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The module speaks at most this many characters of one FAR_TALK or FAR_PHONETIC.
inline constexpr size_t kPieceLimit = 80;

// Cuts a line into pieces of at most limit characters. A piece ends after the last
// blank that still fits, so words stay whole and the blank between two pieces is
// still spoken; a word longer than the limit is cut at the limit. Line ends are
// removed and NUL bytes, which would end the module's text, become blanks.
std::vector<std::string> cut_pieces(std::string_view line, size_t limit = kPieceLimit);
