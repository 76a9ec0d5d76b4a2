// Did-you-mean: the one catalogue spelling nearest a misspelt statement keyword or SET
// option by edit distance, for taviq-check's TQ101 message and fixes and the language
// server's quick fixes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace checker {

// The number of single-character insertions, deletions, substitutions and swaps of
// two neighbours that turn a into b, letters compared in upper case; a result above
// `limit` may be given as limit + 1 (the texts are at most 64 characters; longer
// ones give limit + 1).
[[nodiscard]] size_t edit_distance(std::string_view a, std::string_view b, size_t limit);

// How far a word of this length may be from a suggestion: none below three
// characters, one edit for three to five, two beyond.
[[nodiscard]] size_t suggestion_limit(size_t length);

// The candidate nearest the word, when exactly one is nearest and it is within
// suggestion_limit of the word's length and differs from it; else empty.
[[nodiscard]] std::string_view nearest(std::string_view word,
                                       std::span<const std::string_view> candidates);

// The full spelling of the statement keyword nearest the word (MESSAGE for MESAGE),
// or empty.
[[nodiscard]] std::string_view suggest_statement(std::string_view word);

// The full spelling of the SET option nearest the word (ALARM for ALRM), or empty.
[[nodiscard]] std::string_view suggest_option(std::string_view word);

// A word of a line to replace: its first byte (0-based) and length in the line, and
// the spelling to put in its place (in lower case when the word has no capital).
struct SpellingFix {
  uint32_t start = 0;
  uint32_t length = 0;
  std::string replacement;
};

// For a line that fails to parse (its bytes without the line end): the statement
// keyword, or after SET the option, that the catalogue does not know and that is
// near one spelling it does know. None for a known keyword or option (the fault is
// elsewhere), a label, a variable and anything with no near spelling.
[[nodiscard]] std::optional<SpellingFix> suggest_spelling(std::string_view line);

}  // namespace checker
