// Edit distance over the catalogue's full spellings.
#include "checker/suggest.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "grammar/statements.h"

namespace checker {

namespace {

constexpr size_t kMaxChars = 64;

char folded(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

size_t edit_distance(std::string_view a, std::string_view b, size_t limit) {
  if (a.size() > kMaxChars || b.size() > kMaxChars) return limit + 1;
  const size_t longer = std::max(a.size(), b.size());
  const size_t shorter = std::min(a.size(), b.size());
  if (longer - shorter > limit) return limit + 1;
  // Three rows of the optimal-string-alignment table.
  std::array<size_t, kMaxChars + 1> before{};
  std::array<size_t, kMaxChars + 1> row{};
  std::array<size_t, kMaxChars + 1> next{};
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    next[0] = i;
    size_t best = next[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1;
      size_t d = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + cost});
      if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) &&
          folded(a[i - 2]) == folded(b[j - 1])) {
        d = std::min(d, before[j - 2] + 1);
      }
      next[j] = d;
      best = std::min(best, d);
    }
    if (best > limit) return limit + 1;
    before = row;
    row = next;
  }
  return std::min(row[b.size()], limit + 1);
}

size_t suggestion_limit(size_t length) { return length <= 4 ? 1 : 2; }

std::string_view nearest(std::string_view word, std::span<const std::string_view> candidates) {
  const size_t limit = suggestion_limit(word.size());
  std::string_view best;
  size_t best_distance = limit + 1;
  bool tie = false;
  for (const std::string_view c : candidates) {
    const size_t d = edit_distance(word, c, limit);
    if (d == 0) return {};  // the word is a candidate: nothing to suggest
    if (d < best_distance) {
      best = c;
      best_distance = d;
      tie = false;
    } else if (d == best_distance && c != best) {
      tie = true;
    }
  }
  return best_distance <= limit && !tie ? best : std::string_view();
}

std::string_view suggest_statement(std::string_view word) {
  static const std::vector<std::string_view> spellings = [] {
    std::vector<std::string_view> out;
    for (const StatementFacts& s : kStatementCatalogue) {
      if (s.spelling[0] != '\0') out.emplace_back(s.spelling);
    }
    return out;
  }();
  return nearest(word, spellings);
}

}  // namespace checker
