// Did-you-mean: the one spelling nearest a misspelt word by edit distance, for the
// messages of taviq-check and the language server's quick fixes.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace checker {

// The number of single-character insertions, deletions, substitutions and swaps of
// two neighbours that turn a into b, letters compared in upper case; a result above
// `limit` may be given as limit + 1 (the texts are at most 64 characters; longer
// ones give limit + 1).
[[nodiscard]] size_t edit_distance(std::string_view a, std::string_view b, size_t limit);

// How far a word of this length may be from a suggestion: one edit up to four
// characters, two beyond.
[[nodiscard]] size_t suggestion_limit(size_t length);

// The candidate nearest the word, when exactly one is nearest and it is within
// suggestion_limit of the word's length and differs from it; else empty.
[[nodiscard]] std::string_view nearest(std::string_view word,
                                       std::span<const std::string_view> candidates);

// The full spelling of the statement keyword nearest the word (MESSAGE for MESAGE),
// or empty.
[[nodiscard]] std::string_view suggest_statement(std::string_view word);

}  // namespace checker
