// Disable comments: the directive is read from "*" comment lines only, so that
// stripping removes it with the comment.
#include "checker/suppression.h"

#include <string_view>

namespace checker {

namespace {

static_assert(kCodeCount <= 32, "the silenced codes of a line are one 32-bit mask");

constexpr std::string_view kDirective = "taviq-check:";
constexpr std::string_view kDisable = "disable";

bool starts_with_folded(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char ch = text[i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != word[i]) return false;
  }
  return true;
}

void skip_blanks(std::string_view* text) {
  while (!text->empty() && text->front() == ' ') text->remove_prefix(1);
}

}  // namespace

std::vector<CommentFault> Suppressions::read_comment(std::span<const uint8_t> asciiz_line,
                                                     uint32_t line) {
  std::vector<CommentFault> problems;
  size_t length = 0;
  while (length < asciiz_line.size() && asciiz_line[length] != 0) ++length;
  std::string_view text(reinterpret_cast<const char*>(asciiz_line.data()), length);
  skip_blanks(&text);
  if (text.empty() || text.front() != '*') return problems;
  text.remove_prefix(1);
  skip_blanks(&text);
  if (!starts_with_folded(text, kDirective)) return problems;
  text.remove_prefix(kDirective.size());
  skip_blanks(&text);
  // "disable", blanks, "=", blanks, then the list.
  if (!starts_with_folded(text, kDisable)) {
    problems.push_back(CommentFault{true, ""});
    return problems;
  }
  text.remove_prefix(kDisable.size());
  skip_blanks(&text);
  if (text.empty() || text.front() != '=') {
    problems.push_back(CommentFault{true, ""});
    return problems;
  }
  text.remove_prefix(1);
  skip_blanks(&text);
  if (text.empty() || text.front() == ',') {
    problems.push_back(CommentFault{true, ""});
    return problems;
  }
  uint32_t mask = 0;
  // Codes split by commas; the list ends at the first blank after a code.
  for (;;) {
    skip_blanks(&text);
    const size_t end = text.find_first_of(", ");
    const std::string_view word = text.substr(0, end);
    if (!word.empty()) {
      if (const std::optional<Code> code = parse_code(word)) {
        mask |= 1u << static_cast<uint32_t>(*code);
      } else {
        problems.push_back(CommentFault{false, std::string(word)});
      }
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end);
    skip_blanks(&text);
    if (text.empty() || text.front() != ',') break;
    text.remove_prefix(1);
  }
  if (mask != 0 && line < UINT32_MAX) silenced_[line + 1] |= mask;
  return problems;
}

uint32_t Suppressions::mask_of(uint32_t line) const {
  const auto entry = silenced_.find(line);
  return entry == silenced_.end() ? 0 : entry->second;
}

void Suppressions::forget_before(uint32_t line) {
  silenced_.erase(silenced_.begin(), silenced_.lower_bound(line));
}

}  // namespace checker
