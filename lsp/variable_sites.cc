// The places of a variable, from each line's pieces.
#include "lsp/variable_sites.h"

namespace lsp {

// Looks variables up by cutting lines into pieces with line_tokens on every call, so both
// functions need a document whose analysis and line index match its text. One answers for a
// cursor, the other scans the whole document for one kind and number.
bool variable_under(const Document& doc, Position p, LineToken* token) {
  const std::string_view line = doc.index->line(doc.text, p.line);
  const size_t column = byte_column(line, p.character);
  for (const LineToken& t : line_tokens(line, p.line, doc.analysis)) {
    // The end counts too: with a variable at bytes 4 to 7, a cursor at column 7, just behind it,
    // still finds it.
    if (t.kind == TokenKind::kVariable && column >= t.begin && column <= t.end) {
      *token = t;
      return true;
    }
  }
  return false;
}

std::vector<VariableSite> variable_sites(const Document& doc, VariableKind kind, uint32_t number) {
  std::vector<VariableSite> out;
  for (size_t i = 0; i < doc.index->count(); ++i) {
    const auto line_no = static_cast<uint32_t>(i);
    const std::string_view line = doc.index->line(doc.text, i);
    // A line with none of these letters is passed over without being cut into pieces.
    if (line.find_first_of("NnSsVv") == std::string_view::npos) continue;
    for (const LineToken& t : line_tokens(line, line_no, doc.analysis)) {
      if (t.kind == TokenKind::kVariable && t.variable == kind && t.number == number) {
        out.push_back({line_no, t});
      }
    }
  }
  return out;
}

}  // namespace lsp
