// Edit distance over the catalogue's full spellings: every statement keyword and
// every SET option written in full.
#include "checker/suggest.h"

#include <algorithm>
#include <array>
#include <vector>

#include "grammar/statements.h"

namespace checker {

namespace {

// The rows in edit_distance are arrays of this size plus one, so its length check must come before
// they are filled.
constexpr size_t kMaxChars = 64;

char upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool is_letter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// Only word is folded, so prefix must be in capitals. An empty prefix matches nothing; otherwise
// it would make every word a known one.
bool starts_with_folded(std::string_view word, std::string_view prefix) {
  if (prefix.empty() || word.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (upper(word[i]) != prefix[i]) return false;
  }
  return true;
}

// A spelling of the catalogue is a word of letters (the screen sizes 25 and 43 of
// the one-line forms are not).
bool is_keyword(const char* spelling) { return spelling != nullptr && is_letter(spelling[0]); }

// is_keyword runs first, so a null spelling is never compared. The list keeps views of the
// catalogue's characters, not copies.
void add_once(std::vector<std::string_view>& list, const char* spelling) {
  if (is_keyword(spelling) && std::find(list.begin(), list.end(), spelling) == list.end()) {
    list.emplace_back(spelling);
  }
}

const std::vector<std::string_view>& statement_spellings() {
  static const std::vector<std::string_view> spellings = [] {
    std::vector<std::string_view> list;
    for (const StatementFacts& facts : kStatementCatalogue) add_once(list, facts.spelling);
    return list;
  }();
  return spellings;
}

const std::vector<std::string_view>& option_spellings() {
  static const std::vector<std::string_view> spellings = [] {
    std::vector<std::string_view> list;
    for (const SetOptionFacts& facts : kSetOptionCatalogue) add_once(list, facts.spelling);
    return list;
  }();
  return spellings;
}

// Whether the grammar would take the word as this keyword: it begins with the
// keyword's matched letters.
bool known_statement(std::string_view word) {
  for (const StatementFacts& facts : kStatementCatalogue) {
    if (is_keyword(facts.keyword) && starts_with_folded(word, facts.keyword)) return true;
  }
  return false;
}

bool known_option(std::string_view word) {
  for (const SetOptionFacts& facts : kSetOptionCatalogue) {
    // A longer word counts too: BAUDD begins with BAUD, so it is known and gets no suggestion.
    if (is_keyword(facts.keyword) && starts_with_folded(word, facts.keyword)) return true;
  }
  return false;
}

// N12, S3, V0: a variable, which an assignment begins with.
bool is_variable(std::string_view word) {
  if (word.size() < 2) return false;
  const char letter = upper(word[0]);
  if (letter != 'N' && letter != 'S' && letter != 'V') return false;
  return std::all_of(word.begin() + 1, word.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The word of letters and digits that starts at or after `from` past blanks.
std::string_view word_at(std::string_view line, size_t from, size_t* start) {
  while (from < line.size() && (line[from] == ' ' || line[from] == '\t')) ++from;
  // The result is empty at the end of the line or at a byte that no word holds, such as a quote;
  // *start is set even then.
  size_t end = from;
  while (end < line.size() &&
         (is_letter(line[end]) || (line[end] >= '0' && line[end] <= '9') || line[end] == '_')) {
    ++end;
  }
  *start = from;
  return line.substr(from, end - from);
}

std::optional<SpellingFix> fix_of(std::string_view word, size_t start, std::string_view spelling) {
  if (spelling.empty()) return std::nullopt;
  SpellingFix fix{static_cast<uint32_t>(start), static_cast<uint32_t>(word.size()),
                  std::string(spelling)};
  if (std::none_of(word.begin(), word.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; })) {
    for (char& ch : fix.replacement) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
  }
  return fix;
}

}  // namespace

size_t edit_distance(std::string_view a, std::string_view b, size_t limit) {
  if (a.size() > kMaxChars || b.size() > kMaxChars) return limit + 1;
  const size_t longer = std::max(a.size(), b.size());
  const size_t shorter = std::min(a.size(), b.size());
  // Each insertion or deletion changes the length by one, so the distance is at least the
  // difference: ABCDEFG and GOTO are 3 apart in length, past a limit of 2.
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
      const size_t cost = upper(a[i - 1]) == upper(b[j - 1]) ? 0 : 1;
      size_t d = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + cost});
      if (i > 1 && j > 1 && upper(a[i - 1]) == upper(b[j - 2]) &&
          upper(a[i - 2]) == upper(b[j - 1])) {
        // before is the row for i - 2. For GTOO and GOTO at i = 3, j = 3, the swap of TO and OT
        // costs before[1] + 1 = 0 + 1, where single edits would need 2.
        d = std::min(d, before[j - 2] + 1);
      }
      next[j] = d;
      best = std::min(best, d);
    }
    // No later row can get under this one's minimum. That holds for a swap too, though it skips a
    // row: it costs no less than the substitution from the same cell, whose result lies in the
    // skipped row.
    if (best > limit) return limit + 1;
    // This copy must come first, as the next line overwrites row.
    before = row;
    row = next;
  }
  return std::min(row[b.size()], limit + 1);
}

size_t suggestion_limit(size_t length) { return length < 3 ? 0 : length <= 5 ? 1 : 2; }

std::string_view nearest(std::string_view word, std::span<const std::string_view> candidates) {
  const size_t limit = suggestion_limit(word.size());
  if (limit == 0) return {};
  std::string_view best;
  // Starting at limit + 1 lets the first candidate within the limit win. Those out of reach also
  // give limit + 1 and may set tie, which does no harm: a closer one clears it, and without one
  // the final test fails on the distance.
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
      // WHIT is one edit from both WAIT and WHAT, so neither is suggested. A candidate listed
      // twice does not tie with itself, because the texts are compared.
      tie = true;
    }
  }
  return best_distance <= limit && !tie ? best : std::string_view();
}

std::string_view suggest_statement(std::string_view word) {
  return nearest(word, statement_spellings());
}

std::string_view suggest_option(std::string_view word) { return nearest(word, option_spellings()); }

std::optional<SpellingFix> suggest_spelling(std::string_view line) {
  size_t start = 0;
  const std::string_view first = word_at(line, 0, &start);
  if (first.empty() || is_variable(first)) return std::nullopt;
  const size_t after = start + first.size();
  if (after < line.size() && line[after] == ':') return std::nullopt;  // a label
  if (!known_statement(first)) return fix_of(first, start, suggest_statement(first));
  // The length test keeps out SETX, which also begins with SET.
  if (first.size() != 3 || !starts_with_folded(first, "SET")) return std::nullopt;
  // start now becomes the option's place, still counted from the line's first byte: SET ALRM ON
  // gives start 4 and length 4, with ALARM as the replacement.
  const std::string_view option = word_at(line, after, &start);
  if (option.empty() || start == after || known_option(option)) return std::nullopt;
  return fix_of(option, start, suggest_option(option));
}

}  // namespace checker
