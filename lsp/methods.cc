// The method table of the language server. A new request is a handler in a file of
// its own (declared here beside the others) and one entry of the table.
#include "lsp/methods.h"

#include <array>

namespace lsp {

using nlohmann::json;

// lifecycle.cc
json initialize(Context& context, const json& params);
json initialized(Context& context, const json& params);
json shutdown(Context& context, const json& params);
// Within this namespace the name hides the C library's exit, and rename below likewise hides the
// one of <cstdio>, so the table's unqualified entries take these handlers.
json exit(Context& context, const json& params);
// Stands in the table for methods that are accepted but have no work of their own at dispatch, so
// they are found there and not treated as unknown.
json ignore(Context& context, const json& params);
// documents.cc
json did_open(Context& context, const json& params);
json did_change(Context& context, const json& params);
json did_save(Context& context, const json& params);
json did_close(Context& context, const json& params);
// completion.cc, hover.cc, definition.cc, references.cc, symbols.cc
json completion(Context& context, const json& params);
json hover(Context& context, const json& params);
json definition(Context& context, const json& params);
json references(Context& context, const json& params);
json document_symbol(Context& context, const json& params);
// rename.cc, document_highlight.cc, folding.cc, workspace_symbol.cc, signature_help.cc
json prepare_rename(Context& context, const json& params);
json rename(Context& context, const json& params);
json document_highlight(Context& context, const json& params);
json folding_range(Context& context, const json& params);
json workspace_symbol(Context& context, const json& params);
json signature_help(Context& context, const json& params);
// semantic_tokens.cc, code_action.cc, formatting.cc
json semantic_tokens_full(Context& context, const json& params);
json semantic_tokens_range(Context& context, const json& params);
json code_action(Context& context, const json& params);
json formatting(Context& context, const json& params);
json range_formatting(Context& context, const json& params);

namespace {

constexpr Kind kRequest = Kind::kRequest;
constexpr Kind kNotification = Kind::kNotification;

// The array's length is deduced from the rows, which works only while each row is spelled as a
// Method. A name may stand once, since find_method stops at the first match. A capability has to
// be the text of a JSON object or empty. It is parsed at run time, so a slip in it compiles. Rows
// may share a top-level key: their objects are merged, and where two rows set the same plain value
// the later row wins.
constexpr std::array kMethods = {
    Method{"initialize", initialize, kRequest, R"({"positionEncoding": "utf-16"})"},
    Method{"initialized", initialized, kNotification, ""},
    Method{"shutdown", shutdown, kRequest, ""},
    Method{"exit", exit, kNotification, ""},
    Method{"$/cancelRequest", ignore, kNotification, ""},  // acted on in handle_batch
    Method{"$/setTrace", ignore, kNotification, ""},
    Method{"textDocument/didOpen", did_open, kNotification,
           R"({"textDocumentSync": {"openClose": true}})"},
    Method{"textDocument/didChange", did_change, kNotification,
           R"({"textDocumentSync": {"change": 2}})"},  // incremental
    Method{"textDocument/didSave", did_save, kNotification,
           R"({"textDocumentSync": {"save": {"includeText": false}}})"},
    Method{"textDocument/didClose", did_close, kNotification,
           R"({"textDocumentSync": {"openClose": true}})"},
    Method{"textDocument/completion", completion, kRequest,
           R"({"completionProvider": {"triggerCharacters": [" "]}})"},
    Method{"textDocument/hover", hover, kRequest, R"({"hoverProvider": true})"},
    Method{"textDocument/definition", definition, kRequest, R"({"definitionProvider": true})"},
    Method{"textDocument/references", references, kRequest, R"({"referencesProvider": true})"},
    Method{"textDocument/documentSymbol", document_symbol, kRequest,
           R"({"documentSymbolProvider": true})"},
    Method{"textDocument/prepareRename", prepare_rename, kRequest,
           R"({"renameProvider": {"prepareProvider": true}})"},
    Method{"textDocument/rename", rename, kRequest, R"({"renameProvider": {}})"},
    Method{"textDocument/documentHighlight", document_highlight, kRequest,
           R"({"documentHighlightProvider": true})"},
    Method{"textDocument/foldingRange", folding_range, kRequest,
           R"({"foldingRangeProvider": true})"},
    Method{"workspace/symbol", workspace_symbol, kRequest, R"({"workspaceSymbolProvider": true})"},
    Method{"textDocument/signatureHelp", signature_help, kRequest,
           R"({"signatureHelpProvider": {"triggerCharacters": [" ", ","]}})"},
    // The legend's order is semantic_tokens.cc's.
    Method{"textDocument/semanticTokens/full", semantic_tokens_full, kRequest,
           R"({"semanticTokensProvider": {"legend": {
                 "tokenTypes": ["keyword", "property", "label", "variable", "string", "number",
                                "operator", "comment", "enumMember"],
                 "tokenModifiers": ["declaration", "modification", "numeric", "string",
                                    "dynamic"]},
               "full": true}})"},
    Method{"textDocument/semanticTokens/range", semantic_tokens_range, kRequest,
           R"({"semanticTokensProvider": {"range": true}})"},
    Method{"textDocument/codeAction", code_action, kRequest,
           R"({"codeActionProvider": {"codeActionKinds": ["quickfix", "source.format"]}})"},
    Method{"textDocument/formatting", formatting, kRequest,
           R"({"documentFormattingProvider": true})"},
    Method{"textDocument/rangeFormatting", range_formatting, kRequest,
           R"({"documentRangeFormattingProvider": true})"},
};

}  // namespace

// The span views an array of static storage, so it and the pointers taken from it stay valid for
// the whole run.
std::span<const Method> methods() { return kMethods; }

// A linear scan comparing the full name, case included. The pointer leads into the constant table,
// so a caller may keep it and never frees it.
const Method* find_method(std::string_view name) {
  for (const Method& m : kMethods) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

json capabilities() {
  // Built on the first call and kept. The language makes the initialisation of a local static run
  // once even when several threads arrive together, and if a parse throws, the next call tries
  // again.
  static const json built = [] {
    json out = json::object();
    for (const Method& m : kMethods) {
      // The empty check is needed because json::parse throws on empty text. merge_patch joins
      // objects key by key at every depth: didOpen gives textDocumentSync {"openClose": true},
      // didChange adds "change": 2 and didSave adds "save", while didClose only repeats openClose.
      // Likewise the empty renameProvider of rename leaves the prepareProvider set by
      // prepareRename in place. A null value in a fragment would remove its key instead of adding
      // it.
      if (!m.capability.empty()) out.merge_patch(json::parse(m.capability));
    }
    return out;
  }();
  // Returned by value, so a caller can change its copy without touching the kept one.
  return built;
}

}  // namespace lsp
