// Go to definition: from a label's definition or a jump's target to the label's
// first definition.
#include "lsp/context.h"
#include "lsp/protocol.h"

namespace lsp {

using nlohmann::json;

json definition(Context& context, const json& params) {
  Position p;
  LabelSite site;
  Document* at = context.documents.at_position(params, &p);
  if (at == nullptr || !at->label_under(p, &site)) return nullptr;
  Document& doc = *at;
  const std::string uri = params["textDocument"]["uri"];
  for (const LabelSite& d : doc.analysis.definitions) {
    // The first definition counts, as the checks keep it.
    if (d.name == site.name)
      return {{"uri", uri}, {"range", range_json(doc.text, *doc.index, d.line, d.begin, d.end)}};
  }
  return nullptr;
}

}  // namespace lsp
