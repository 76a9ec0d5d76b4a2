// Document and range formatting through the formatter, at the indent the file's
// .editorconfig gives (else 4), as taviq-fmt lays the file out.
#include "lsp/context.h"
#include "lsp/document_format.h"
#include "lsp/protocol.h"

namespace lsp {

using nlohmann::json;

json formatting(Context& context, const json& params) {
  Document* found = context.documents.find(params);
  if (found == nullptr) return nullptr;
  Document& doc = found->fresh();
  return format_edits(doc, indent_for(params["textDocument"]["uri"]));
}

json range_formatting(Context& context, const json& params) {
  Document* found = context.documents.find(params);
  if (found == nullptr) return nullptr;
  Document& doc = found->fresh();
  const json& range = params.at("range");
  const Position start = position(range.at("start"));
  Position end = position(range.at("end"));
  // A range that ends at the start of a line does not take that line.
  if (end.character == 0 && end.line > start.line) --end.line;
  if (end.line < start.line) return json::array();
  return range_format_edits(doc, indent_for(params["textDocument"]["uri"]), start.line, end.line);
}

}  // namespace lsp
