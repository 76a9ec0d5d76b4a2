// Workspace symbols: the labels of every open document whose name holds the query
// (in either case).
#include "lsp/context.h"
#include "lsp/protocol.h"
#include "lsp/words.h"

namespace lsp {

using nlohmann::json;

namespace {

constexpr int kSymbolFunction = 12;

}  // namespace

json workspace_symbol(Context& context, const json& params) {
  const std::string query = upper(params.value("query", std::string()));
  json out = json::array();
  for (auto& [uri, document] : context.documents.all()) {
    Document& doc = document.fresh();
    for (const LabelSite& d : doc.analysis.definitions) {
      if (d.name.find(query) == std::string::npos) continue;
      out.push_back(
          {{"name", d.name},
           {"kind", kSymbolFunction},
           {"location",
            {{"uri", uri}, {"range", range_json(doc.text, *doc.index, d.line, d.begin, d.end)}}}});
    }
  }
  return out;
}

}  // namespace lsp
