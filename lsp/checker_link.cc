// taviq-check's findings turned into the language server's.
#include "lsp/checker_link.h"

#include <cctype>
#include <span>

#include "checker/checker.h"

namespace lsp {

namespace {

bool is_word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '@' || c == '^' || c == '_';
}

// A place of the checker (line and column from 1) as a line from 0 and the byte
// range of the word that starts there (one byte where no word does).
void place(std::span<const uint8_t> source, const checker::CheckResult& result,
           checker::Position at, uint32_t* line, size_t* begin, size_t* end) {
  const uint32_t l = at.line == 0 ? 1 : at.line;
  const std::string_view text = checker::line_text(source, result, l);
  *line = l - 1;
  *begin = std::min<size_t>(at.column == 0 ? 0 : at.column - 1, text.size());
  *end = *begin;
  while (*end < text.size() && is_word_char(text[*end])) ++*end;
  // A place on no word is its one character; at the line's end, the last one.
  if (*end == *begin && *end < text.size()) ++*end;
  if (*end == *begin && *begin > 0) --*begin;
}

}  // namespace

std::vector<Finding> check_with_taviq(std::string_view text, checker::ParseCache& cache) {
  const std::span<const uint8_t> source(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  checker::CheckOptions options;
  options.parse_cache = &cache;
  const checker::CheckResult result = checker::check_script(source, options);
  std::vector<Finding> out;
  out.reserve(result.findings.size());
  for (const checker::Finding& f : result.findings) {
    Finding finding;
    place(source, result, f.at, &finding.line, &finding.begin, &finding.end);
    finding.severity = checker::severity_name(f.severity);
    finding.code = checker::code_info(f.code).id;
    finding.message = f.message;
    for (const checker::Related& r : f.related) {
      Related related;
      place(source, result, r.at, &related.line, &related.begin, &related.end);
      related.message = r.message;
      finding.related.push_back(std::move(related));
    }
    out.push_back(std::move(finding));
  }
  return out;
}

}  // namespace lsp
