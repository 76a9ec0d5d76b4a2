// Find references: every definition (unless the context leaves them out) and every
// jump to the label under the cursor.
#include "lsp/context.h"
#include "lsp/protocol.h"

namespace lsp {

using nlohmann::json;

json references(Context& context, const json& params) {
  Position p;
  LabelSite site;
  Document* at = context.documents.at_position(params, &p);
  if (at == nullptr) return nullptr;
  if (!at->label_under(p, &site)) return json::array();
  Document& doc = *at;
  const bool with_declaration =
      params.value("context", json::object()).value("includeDeclaration", true);
  const std::string uri = params["textDocument"]["uri"];
  json out = json::array();
  const auto add = [&](const LabelSite& s) {
    out.push_back(
        {{"uri", uri}, {"range", range_json(doc.text, *doc.index, s.line, s.begin, s.end)}});
  };
  if (with_declaration) {
    for (const LabelSite& d : doc.analysis.definitions) {
      if (d.name == site.name) add(d);
    }
  }
  for (const LabelSite& r : doc.analysis.references) {
    if (r.name == site.name) add(r);
  }
  return out;
}

}  // namespace lsp
