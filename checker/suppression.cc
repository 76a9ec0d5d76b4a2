// Disable comments: the directive is read from comments only (a comment line, or the
// part of a statement line after a ";" outside quotes), so that stripping removes it
// with the comment.
#include "checker/suppression.h"

#include <cstdint>
#include <string_view>

namespace checker {

namespace {

// Turns directives in comments into bit masks of silenced codes: silenced_ holds one mask per
// line, whole_file_ one for the file. read_comment and read_trailing each find where a comment's
// text starts and pass that offset and the target line to read_directive, which parses the list
// and ORs its codes in, so repeated directives add up. mask_of reads a line's mask back, and
// forget_before drops the lines below a given one.
static_assert(kCodeCount <= 32, "the silenced codes of a line are one 32-bit mask");

constexpr std::string_view kDirective = "taviq-check:";
constexpr std::string_view kDisable = "disable";
constexpr std::string_view kDisableFile = "disable-file";

// Only text is folded, so word must be given in lower case.
bool starts_with_folded(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char ch = text[i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != word[i]) return false;
  }
  return true;
}

size_t skip_blanks(std::string_view text, size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

std::string_view asciiz_text(std::span<const uint8_t> asciiz_line) {
  size_t length = 0;
  while (length < asciiz_line.size() && asciiz_line[length] != 0) ++length;
  return std::string_view(reinterpret_cast<const char*>(asciiz_line.data()), length);
}

}  // namespace

std::vector<CommentFault> Suppressions::read_directive(std::string_view text, size_t from,
                                                       uint64_t line) {
  std::vector<CommentFault> problems;
  size_t at = skip_blanks(text, from);
  // Any other comment is ordinary text and no fault.
  if (!starts_with_folded(text.substr(at), kDirective)) return problems;
  const auto directive_at = static_cast<uint16_t>(at);
  const auto malformed = [&problems, directive_at] {
    problems.push_back(CommentFault{true, "", directive_at});
    return problems;
  };
  at = skip_blanks(text, at + kDirective.size());
  // "disable" or "disable-file", blanks, "=", blanks, then the list.
  bool whole_file = false;
  // The longer word goes first: "disable" is also a prefix of "disable-file", and matching it
  // would stop at the '-' and report a malformed directive.
  if (starts_with_folded(text.substr(at), kDisableFile)) {
    whole_file = true;
    at += kDisableFile.size();
  } else if (starts_with_folded(text.substr(at), kDisable)) {
    at += kDisable.size();
  } else {
    return malformed();
  }
  at = skip_blanks(text, at);
  if (at >= text.size() || text[at] != '=') return malformed();
  at = skip_blanks(text, at + 1);
  if (at >= text.size() || text[at] == ',') return malformed();
  uint32_t mask = 0;
  // Codes split by commas; the list ends at the first blank after a code.
  for (;;) {
    at = skip_blanks(text, at);
    size_t end = text.find_first_of(", ", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    // Empty words are skipped without a fault, so "TQ101,,TQ205" and a trailing comma pass.
    if (!word.empty()) {
      if (const std::optional<Code> code = parse_code(word)) {
        mask |= 1u << static_cast<uint32_t>(*code);
      } else {
        // An unknown word is reported but does not stop the loop, so the valid codes around it
        // still count.
        problems.push_back(CommentFault{false, std::string(word), static_cast<uint16_t>(at)});
      }
    }
    // Blanks before a comma are allowed: "TQ101 , TQ205" gives both codes, while "TQ101 see below"
    // ends after the first.
    at = skip_blanks(text, end);
    if (at >= text.size() || text[at] != ',') break;
    ++at;
  }
  if (whole_file) {
    whole_file_ |= mask;
  } else if (mask != 0 && line <= UINT32_MAX) {
    silenced_[static_cast<uint32_t>(line)] |= mask;
  }
  return problems;
}

std::vector<CommentFault> Suppressions::read_comment(std::span<const uint8_t> asciiz_line,
                                                     uint32_t line) {
  const std::string_view text = asciiz_text(asciiz_line);
  const size_t at = skip_blanks(text, 0);
  if (at >= text.size() || (text[at] != '*' && text[at] != ';')) return {};
  return read_directive(text, at + 1, uint64_t{line} + 1);
}

std::vector<CommentFault> Suppressions::read_trailing(std::span<const uint8_t> asciiz_line,
                                                      uint32_t line) {
  const std::string_view text = asciiz_text(asciiz_line);
  bool quoted = false;
  for (size_t at = 0; at < text.size(); ++at) {
    // An unclosed quote hides every later ';'.
    if (text[at] == '"') quoted = !quoted;
    if (text[at] == ';' && !quoted) return read_directive(text, at + 1, line);
  }
  return {};
}

uint32_t Suppressions::mask_of(uint32_t line) const {
  const auto entry = silenced_.find(line);
  return entry == silenced_.end() ? 0 : entry->second;
}

void Suppressions::forget_before(uint32_t line) {
  silenced_.erase(silenced_.begin(), silenced_.lower_bound(line));
}

}  // namespace checker
