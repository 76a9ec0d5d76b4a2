// Documents opened, edited, saved and closed by the client, and their diagnostics:
// the checker's findings on the whole text, published once input goes quiet.
#include "lsp/documents.h"

#include "checker/codes.h"
#include "checker/explanation_link.h"
#include "lsp/protocol.h"

namespace lsp {

using nlohmann::json;

namespace {

// Severities of the protocol.
int severity_number(const std::string& severity) {
  if (severity == "error") return 1;
  if (severity == "warning") return 2;
  return 3;  // a note is information
}

// Sends the complete list of findings for one document. An empty list is sent too, since that is
// what clears the findings the client still shows.
void publish(Context& context, const std::string& uri, Document& doc) {
  // The ranges below are computed from the index, which must belong to the text being checked.
  doc.fresh();
  json diagnostics = json::array();
  for (const Finding& f : context.check(doc.text, doc.cache)) {
    json d = {{"range", range_json(doc.text, *doc.index, f.line, f.begin, f.end)},
              {"severity", severity_number(f.severity)},
              {"source", "taviq-check"},
              {"message", f.message}};
    if (!f.code.empty()) d["code"] = f.code;
    // The explanation link is added only when the code parses as one of the checker's; otherwise
    // the diagnostic goes out without it.
    if (const auto code = checker::parse_code(f.code)) {
      d["codeDescription"] = {{"href", checker::explanation_uri(checker::code_info(*code))}};
    }
    if (!f.related.empty()) {
      json related = json::array();
      for (const Related& r : f.related) {
        related.push_back(
            {{"location",
              {{"uri", uri}, {"range", range_json(doc.text, *doc.index, r.line, r.begin, r.end)}}},
             {"message", r.message}});
      }
      d["relatedInformation"] = std::move(related);
    }
    diagnostics.push_back(std::move(d));
  }
  context.notify("textDocument/publishDiagnostics",
                 {{"uri", uri}, {"version", doc.version}, {"diagnostics", diagnostics}});
  // Cleared after the notification, so if the check throws, the document stays due.
  doc.dirty = false;
  doc.cache.trim();  // keep the parses of this version's lines only
}

}  // namespace

void publish_changed(Context& context) {
  for (auto& [uri, doc] : context.documents.all()) {
    if (doc.dirty) publish(context, uri, doc);
  }
}

json did_open(Context& context, const json& params) {
  const json& item = params.at("textDocument");
  // A uri that is already open gives its existing entry, whose text and version are then replaced.
  Document& doc = context.documents.open(item.at("uri").get<std::string>());
  doc.version = item.value("version", int64_t{0});
  doc.text = item.at("text").get<std::string>();
  doc.dirty = true;
  doc.analysed = false;
  return nullptr;
}

json did_change(Context& context, const json& params) {
  Document* doc = context.documents.find(params);
  if (doc == nullptr) return nullptr;  // a change to a document never opened
  const json& item = params.at("textDocument");
  // Without a version the change counts as one past the version held, so it is not dropped as
  // stale.
  const int64_t version = item.value("version", doc->version + 1);
  // With version 3 held, a change marked 2 is dropped and one marked 3 is applied.
  if (version < doc->version) return nullptr;  // older than what we hold: stale
  // Changes apply in order, each range counted in the text the previous change left.
  for (const json& change : params.at("contentChanges")) {
    if (change.contains("range")) {
      const json& range = change.at("range");
      apply_edit(&doc->text, position(range.at("start")), position(range.at("end")),
                 change.at("text").get<std::string>());
    } else {
      doc->text = change.at("text").get<std::string>();
    }
  }
  doc->version = version;
  doc->dirty = true;
  doc->analysed = false;
  return nullptr;
}

json did_save(Context& context, const json& params) {
  // The text is the same, so the analysis stays; only the checker runs again.
  if (Document* doc = context.documents.find(params)) doc->dirty = true;
  return nullptr;
}

json did_close(Context& context, const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  // The empty list removes the closed document's findings from the client. A uri that was not open
  // gets no notification.
  if (context.documents.close(uri)) {
    context.notify("textDocument/publishDiagnostics",
                   {{"uri", uri}, {"diagnostics", json::array()}});
  }
  return nullptr;
}

}  // namespace lsp
