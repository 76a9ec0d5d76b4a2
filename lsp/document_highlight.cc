// Document highlight: every place of the label or variable under the cursor, its
// definitions and the variables a statement sets marked as written.
#include "lsp/context.h"
#include "lsp/protocol.h"
#include "lsp/variable_sites.h"

namespace lsp {

using nlohmann::json;

namespace {

// Highlight kinds of the protocol.
constexpr int kHighlightRead = 2;
constexpr int kHighlightWrite = 3;

}  // namespace

json document_highlight(Context& context, const json& params) {
  Position p;
  Document* at = context.documents.at_position(params, &p);
  if (at == nullptr) return nullptr;
  Document& doc = *at;
  json out = json::array();
  const auto add = [&](uint32_t line, size_t begin, size_t end, int kind) {
    out.push_back({{"range", range_json(doc.text, *doc.index, line, begin, end)}, {"kind", kind}});
  };
  LabelSite site;
  if (doc.label_under(p, &site)) {
    for (const LabelSite& d : doc.analysis.definitions) {
      if (d.name == site.name) add(d.line, d.begin, d.end, kHighlightWrite);
    }
    for (const LabelSite& r : doc.analysis.references) {
      if (r.name == site.name) add(r.line, r.begin, r.end, kHighlightRead);
    }
    return out;
  }
  LineToken variable{};
  if (variable_under(doc, p, &variable)) {
    for (const VariableSite& s : variable_sites(doc, variable.variable, variable.number)) {
      add(s.line, s.token.begin, s.token.end, s.token.assigned ? kHighlightWrite : kHighlightRead);
    }
  }
  return out;
}

}  // namespace lsp
