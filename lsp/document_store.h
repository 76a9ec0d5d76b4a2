// The documents the client has open: each one's text and version as the edits left
// it, whether its diagnostics are due, and its analysis, made when a feature first
// needs it after a change.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "checker/parse_cache.h"
#include "lsp/analysis.h"
#include "lsp/text.h"

namespace lsp {

struct Document {
  int64_t version = 0;
  std::string text;
  bool dirty = true;      // its diagnostics are not yet published for this text
  bool analysed = false;  // analysis and index are of this text
  checker::ParseCache cache;
  Analysis analysis;
  std::unique_ptr<LineIndex> index;

  // Analyses the text where it changed since the last analysis; gives this document.
  Document& fresh();
  // The label name under a position of an analysed document (its line in the text),
  // or false.
  [[nodiscard]] bool label_under(Position p, LabelSite* site) const;
};

class DocumentStore {
 public:
  // The document named by params.textDocument.uri, or null when it is not open. A
  // missing field throws a json exception (answered as invalid params).
  [[nodiscard]] Document* find(const nlohmann::json& params);
  // The document of a request at params.position, analysed, when that position's
  // line is in the text (its position in *p); else null.
  [[nodiscard]] Document* at_position(const nlohmann::json& params, Position* p);
  // The document of the uri, made empty when it was not open.
  [[nodiscard]] Document& open(const std::string& uri) { return documents_[uri]; }
  // Forgets the document; false when it was not open.
  bool close(const std::string& uri) { return documents_.erase(uri) > 0; }
  [[nodiscard]] std::map<std::string, Document>& all() { return documents_; }

 private:
  std::map<std::string, Document> documents_;
};

}  // namespace lsp
