// Folding ranges: every block of every domain (IF, ELSE, DO, WHILE, FOR, SWITCH,
// CASE) from its opening line to the line before its closer, and runs of comments.
#include "grammar/statements.h"
#include "lsp/context.h"
#include "lsp/line_tokens.h"

namespace lsp {

using nlohmann::json;

namespace {

void add_blocks(const Analysis& a, const std::vector<Block>& blocks, json* out) {
  for (const Block& b : blocks) {
    uint32_t end = b.close_line;
    // A closer that opens nothing (ENDIF, UNTIL) stays in sight; ELSE's IF already
    // ends on the line before the ELSE.
    if (b.closed && end < a.lines.size()) {
      const StatementFacts* closer = statement_facts(a.lines[end].code);
      if (closer != nullptr && closer->domain.closes != 0 && !closer->domain.opens &&
          end > b.open_line) {
        --end;
      }
    }
    if (end > b.open_line) {
      out->push_back({{"startLine", b.open_line}, {"endLine", end}, {"kind", "region"}});
    }
    add_blocks(a, b.children, out);
  }
}

}  // namespace

json folding_range(Context& context, const json& params) {
  Document* found = context.documents.find(params);
  if (found == nullptr) return nullptr;
  Document& doc = found->fresh();
  json out = json::array();
  add_blocks(doc.analysis, doc.analysis.blocks, &out);
  // Runs of two or more comment lines that hold text.
  size_t run = 0;
  const size_t count = doc.index->count();
  for (size_t i = 0; i <= count; ++i) {
    bool comment = false;
    if (i < count && doc.analysis.lines[i].code == kCommentLine) {
      const std::string_view line = doc.index->line(doc.text, i);
      comment = line.find_first_not_of(" \t") != std::string_view::npos;
    }
    if (comment) {
      ++run;
      continue;
    }
    if (run >= 2) {
      out.push_back({{"startLine", i - run}, {"endLine", i - 1}, {"kind", "comment"}});
    }
    run = 0;
  }
  return out;
}

}  // namespace lsp
