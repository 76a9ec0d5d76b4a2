// Open documents: lookup by the request's uri and analysis on demand.
#include "lsp/document_store.h"

#include "lsp/protocol.h"

namespace lsp {

using nlohmann::json;

// Finds open documents by uri and keeps each one's line index and analysis in step with its text,
// building both when analysed is false. at_position refreshes the document before it checks the
// line, so label_under can then read the index and analysis.
Document& Document::fresh() {
  if (!analysed) {
    // The index comes first because analyse reads it.
    index = std::make_unique<LineIndex>(text);
    analysis = analyse(text, *index, cache);
    analysed = true;
  }
  return *this;
}

bool Document::label_under(Position p, LabelSite* site) const {
  return label_at(analysis, p.line, byte_column(index->line(text, p.line), p.character), site);
}

Document* DocumentStore::find(const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const auto it = documents_.find(uri);
  return it == documents_.end() ? nullptr : &it->second;
}

Document* DocumentStore::at_position(const json& params, Position* p) {
  Document* found = find(params);
  if (found == nullptr) return nullptr;
  Document& doc = found->fresh();
  *p = position(params.at("position"));
  return p->line < doc.index->count() ? &doc : nullptr;
}

}  // namespace lsp
