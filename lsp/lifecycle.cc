// The session's lifecycle: initialize (answered with the capabilities the method
// table offers), initialized, shutdown and exit, and the notifications with nothing
// to do.
#include "lsp/context.h"
#include "lsp/methods.h"

namespace lsp {

using nlohmann::json;

json initialize(Context& context, const json& params) {
  context.initialized = true;
  const json* snippet = &params;
  for (const char* key : {"capabilities", "textDocument", "completion", "completionItem"}) {
    snippet = snippet->is_object() && snippet->contains(key) ? &(*snippet)[key] : nullptr;
    if (snippet == nullptr) break;
  }
  context.snippets = snippet != nullptr && snippet->is_object() &&
                     snippet->contains("snippetSupport") && (*snippet)["snippetSupport"] == true;
  return {{"capabilities", capabilities()}, {"serverInfo", {{"name", "taviq-check"}}}};
}

json initialized(Context&, const json&) { return nullptr; }

json shutdown(Context& context, const json&) {
  context.shutdown = true;
  return nullptr;
}

json exit(Context& context, const json&) {
  context.exited = true;
  return nullptr;
}

json ignore(Context&, const json&) { return nullptr; }

}  // namespace lsp
