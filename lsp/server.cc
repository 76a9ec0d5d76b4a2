// Handlers of the language server and its read loop.
#include "lsp/server.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <set>

#include "grammar/statements.h"
#include "lsp/framing.h"

namespace lsp {

using nlohmann::json;

namespace {

// JSON-RPC and protocol error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestCancelled = -32800;

// Severities of the protocol.
int severity_number(const std::string& severity) {
  if (severity == "error") return 1;
  if (severity == "warning") return 2;
  return 3;  // a note is information
}

uint32_t to_u32(const json& value) {
  if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<int64_t>() >= 0)) {
    throw json::type_error::create(302, "a position must be a non-negative integer", &value);
  }
  const uint64_t v = value.get<uint64_t>();
  return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

Position position(const json& p) { return {to_u32(p.at("line")), to_u32(p.at("character"))}; }

json position_json(Position p) { return {{"line", p.line}, {"character", p.character}}; }

json range_json(std::string_view text, const LineIndex& index, uint32_t line, size_t begin,
                size_t end) {
  if (line >= index.count()) line = static_cast<uint32_t>(index.count() - 1);
  const std::string_view l = index.line(text, line);
  return {{"start", position_json({line, utf16_column(l, begin)})},
          {"end", position_json({line, utf16_column(l, std::max(begin, end))})}};
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool is_word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '@' || c == '^' || c == '_';
}

// Words of a line prefix, split at blanks, tabs and commas.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ',')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != ',') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

json completion_item(const std::string& label, int kind, const std::string& detail,
                     const std::string& documentation) {
  json item = {{"label", label}, {"kind", kind}};
  if (!detail.empty()) item["detail"] = detail;
  if (!documentation.empty())
    item["documentation"] = {{"kind", "markdown"}, {"value", documentation}};
  return item;
}

// Completion item kinds of the protocol.
constexpr int kItemKeyword = 14;
constexpr int kItemProperty = 10;
constexpr int kItemValue = 12;
constexpr int kItemColor = 16;
constexpr int kItemReference = 18;

// Symbol kinds of the protocol.
constexpr int kSymbolNamespace = 3;

}  // namespace

Server::Server(CheckFunction check, const LanguageFacts& facts,
               std::function<void(std::string)> send)
    : check_(std::move(check)), facts_(facts), send_(std::move(send)) {}

const std::map<std::string, Server::Method>& Server::methods() {
  static const std::map<std::string, Method> table = {
      {"initialize", {&Server::initialize, true}},
      {"initialized", {&Server::initialized, false}},
      {"shutdown", {&Server::shutdown, true}},
      {"exit", {&Server::exit, false}},
      {"$/cancelRequest", {&Server::ignore, false}},  // acted on in handle_batch
      {"$/setTrace", {&Server::ignore, false}},
      {"textDocument/didOpen", {&Server::did_open, false}},
      {"textDocument/didChange", {&Server::did_change, false}},
      {"textDocument/didSave", {&Server::did_save, false}},
      {"textDocument/didClose", {&Server::did_close, false}},
      {"textDocument/completion", {&Server::completion, true}},
      {"textDocument/hover", {&Server::hover, true}},
      {"textDocument/definition", {&Server::definition, true}},
      {"textDocument/references", {&Server::references, true}},
      {"textDocument/documentSymbol", {&Server::document_symbol, true}},
  };
  return table;
}

void Server::respond(const json& id, json result) {
  send_(json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}.dump(
      -1, ' ', false, json::error_handler_t::replace));
}

void Server::respond_error(const json& id, int code, const std::string& message) {
  send_(
      json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}.dump(
          -1, ' ', false, json::error_handler_t::replace));
}

void Server::notify(const char* method, json params) {
  send_(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}.dump(
      -1, ' ', false, json::error_handler_t::replace));
}

void Server::malformed() { respond_error(nullptr, kParseError, "unreadable message frame"); }

void Server::handle(std::string_view body) { handle_batch({std::string(body)}); }

void Server::handle_batch(const std::vector<std::string>& bodies) {
  std::vector<json> messages;
  messages.reserve(bodies.size());
  std::set<std::string> cancelled;  // ids as JSON text
  for (const std::string& body : bodies) {
    json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) {
      respond_error(nullptr, kParseError, "the message is not JSON");
      continue;
    }
    if (message.is_object() && message.contains("method") &&
        message["method"] == "$/cancelRequest" && message.contains("params") &&
        message["params"].is_object() && message["params"].contains("id")) {
      cancelled.insert(message["params"]["id"].dump());
    }
    messages.push_back(std::move(message));
  }
  for (const json& message : messages) {
    const bool is_cancelled =
        message.is_object() && message.contains("id") && cancelled.count(message["id"].dump()) > 0;
    dispatch(message, is_cancelled);
    if (exited_) return;
  }
}

void Server::dispatch(const json& message, bool cancelled) {
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    // A response from the client (to nothing we asked) or garbage.
    if (message.is_object() && (message.contains("result") || message.contains("error"))) return;
    const json id = message.is_object() && message.contains("id") ? message["id"] : json(nullptr);
    respond_error(id, kInvalidRequest, "not a request or notification");
    return;
  }
  const std::string method = message["method"];
  const bool has_id = message.contains("id");
  const json id = has_id ? message["id"] : json(nullptr);
  if (has_id && !id.is_string() && !id.is_number_integer()) {
    respond_error(nullptr, kInvalidRequest, "the id must be a number or a string");
    return;
  }
  const auto it = methods().find(method);
  if (it == methods().end()) {
    // Unknown notifications are dropped, unknown requests answered.
    if (has_id) respond_error(id, kMethodNotFound, "unknown method " + method);
    return;
  }
  if (cancelled) {
    respond_error(id, kRequestCancelled, "cancelled");
    return;
  }
  if (!initialized_ && method != "initialize" && method != "exit") {
    if (has_id) respond_error(id, kServerNotInitialized, "the server is not initialized");
    return;
  }
  if (shutdown_ && method != "exit") {
    if (has_id) respond_error(id, kInvalidRequest, "the server is shut down");
    return;
  }
  const json params = message.contains("params") ? message["params"] : json::object();
  json result;
  try {
    result = (this->*(it->second.handler))(params);
  } catch (const json::exception& e) {
    if (has_id) respond_error(id, kInvalidParams, e.what());
    return;
  }
  if (has_id && it->second.request) respond(id, std::move(result));
}

Server::Document* Server::document(const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const auto it = documents_.find(uri);
  return it == documents_.end() ? nullptr : &it->second;
}

Server::Document& Server::fresh(Document& doc) {
  if (!doc.analysed) {
    doc.index = std::make_unique<LineIndex>(doc.text);
    doc.analysis = analyse(doc.text, *doc.index, doc.cache);
    doc.analysed = true;
  }
  return doc;
}

Server::Document* Server::at_position(const json& params, Position* p) {
  Document* found = document(params);
  if (found == nullptr) return nullptr;
  Document& doc = fresh(*found);
  *p = position(params.at("position"));
  return p->line < doc.index->count() ? &doc : nullptr;
}

bool Server::label_under(const Document& doc, Position p, LabelSite* site) {
  return label_at(doc.analysis, p.line, byte_column(doc.index->line(doc.text, p.line), p.character),
                  site);
}

void Server::publish(const std::string& uri, Document& doc) {
  fresh(doc);
  json diagnostics = json::array();
  for (const Finding& f : check_(doc.text, doc.cache)) {
    json d = {{"range", range_json(doc.text, *doc.index, f.line, f.begin, f.end)},
              {"severity", severity_number(f.severity)},
              {"source", "taviq-check"},
              {"message", f.message}};
    if (!f.code.empty()) d["code"] = f.code;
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
  notify("textDocument/publishDiagnostics",
         {{"uri", uri}, {"version", doc.version}, {"diagnostics", diagnostics}});
  doc.dirty = false;
  doc.cache.trim();  // keep the parses of this version's lines only
}

void Server::idle() {
  for (auto& [uri, doc] : documents_) {
    if (doc.dirty) publish(uri, doc);
  }
}

json Server::initialize(const json&) {
  initialized_ = true;
  return {{"capabilities",
           {{"positionEncoding", "utf-16"},
            {"textDocumentSync",
             {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
            {"completionProvider", {{"triggerCharacters", json::array({" "})}}},
            {"hoverProvider", true},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"documentSymbolProvider", true}}},
          {"serverInfo", {{"name", "taviq-check"}}}};
}

json Server::initialized(const json&) { return nullptr; }

json Server::shutdown(const json&) {
  shutdown_ = true;
  return nullptr;
}

json Server::exit(const json&) {
  exited_ = true;
  return nullptr;
}

json Server::ignore(const json&) { return nullptr; }

json Server::did_open(const json& params) {
  const json& item = params.at("textDocument");
  Document& doc = documents_[item.at("uri").get<std::string>()];
  doc.version = item.value("version", int64_t{0});
  doc.text = item.at("text").get<std::string>();
  doc.dirty = true;
  doc.analysed = false;
  return nullptr;
}

json Server::did_change(const json& params) {
  Document* doc = document(params);
  if (doc == nullptr) return nullptr;  // a change to a document never opened
  const json& item = params.at("textDocument");
  const int64_t version = item.value("version", doc->version + 1);
  if (version < doc->version) return nullptr;  // older than what we hold: stale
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

json Server::did_save(const json& params) {
  if (Document* doc = document(params)) doc->dirty = true;
  return nullptr;
}

json Server::did_close(const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  if (documents_.erase(uri) > 0) {
    notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
  }
  return nullptr;
}

json Server::completion(const json& params) {
  Position p;
  Document* at = at_position(params, &p);
  if (at == nullptr) return json::array();
  Document& doc = *at;
  const std::string_view line = doc.index->line(doc.text, p.line);
  const std::string_view prefix = line.substr(0, byte_column(line, p.character));
  std::vector<std::string_view> w = words(prefix);
  const bool in_word =
      !prefix.empty() && prefix.back() != ' ' && prefix.back() != '\t' && prefix.back() != ',';
  const size_t complete = in_word ? w.size() - 1 : w.size();  // words before the one being typed
  json items = json::array();
  if (complete == 0) {
    std::set<std::string> seen;  // IF and ELSE have a second code for their one-line form
    for (const auto& [code, e] : facts_.statements) {
      if (!seen.insert(e.keyword).second) continue;
      items.push_back(completion_item(e.keyword, kItemKeyword, e.detail, e.documentation));
    }
    return items;
  }
  // The statement is known from the first word: the longest keyword it begins with.
  const std::string first = upper(w[0]);
  uint16_t code = kNoStatement;
  size_t best = 0;
  for (const auto& [c, e] : facts_.statements) {
    if (e.keyword.size() > best && first.compare(0, e.keyword.size(), e.keyword) == 0) {
      code = c;
      best = e.keyword.size();
    }
  }
  if (code == kSet) {
    if (complete == 1) {
      for (const auto& [sub, e] : facts_.set_options) {
        items.push_back(completion_item(e.keyword, kItemProperty, e.detail, e.documentation));
      }
      return items;
    }
    const std::string option = upper(w[1]);
    for (const auto& [sub, e] : facts_.set_options) {
      if (option.compare(0, e.keyword.size(), e.keyword) != 0) continue;
      if (const auto v = facts_.option_values.find(sub); v != facts_.option_values.end()) {
        for (const std::string& value : v->second)
          items.push_back(completion_item(value, kItemValue, "", ""));
      }
      break;
    }
    return items;
  }
  if (const StatementFacts* statement = statement_facts(code);
      statement != nullptr && statement->jumps) {
    std::set<std::string> seen;
    for (const LabelSite& d : doc.analysis.definitions) {
      if (!seen.insert(d.name).second) continue;
      items.push_back(
          completion_item(d.name, kItemReference, "label, line " + std::to_string(d.line + 1), ""));
    }
    return items;
  }
  // Colour names are read only inside the brackets of a colour.
  const bool in_brackets =
      std::count(prefix.begin(), prefix.end(), '(') > std::count(prefix.begin(), prefix.end(), ')');
  if (in_brackets && std::find(facts_.colour_statements.begin(), facts_.colour_statements.end(),
                               code) != facts_.colour_statements.end()) {
    for (const std::string& c : facts_.colours)
      items.push_back(completion_item(c, kItemColor, "", ""));
  }
  return items;
}

json Server::hover(const json& params) {
  Position p;
  Document* at = at_position(params, &p);
  if (at == nullptr) return nullptr;
  Document& doc = *at;
  const std::string_view line = doc.index->line(doc.text, p.line);
  const size_t column = byte_column(line, p.character);
  // The word under the cursor and its place among the line's words.
  size_t begin = column;
  while (begin > 0 && is_word_char(line[begin - 1])) --begin;
  size_t end = column;
  while (end < line.size() && is_word_char(line[end])) ++end;
  if (begin == end) return nullptr;
  const size_t place = words(line.substr(0, begin)).size();
  const LineFacts& facts = doc.analysis.lines[p.line];
  const KeywordEntry* entry = nullptr;
  if (place == 0) {
    if (const auto it = facts_.statements.find(facts.code); it != facts_.statements.end())
      entry = &it->second;
  } else if (place == 1 && facts.code == kSet) {
    if (const auto it = facts_.set_options.find(facts.sub_code); it != facts_.set_options.end())
      entry = &it->second;
  }
  if (entry == nullptr) return nullptr;
  std::string text = "**" + entry->keyword + "**";
  if (!entry->detail.empty()) text += " `" + entry->detail + "`";
  if (!entry->documentation.empty()) text += "\n\n" + entry->documentation;
  return {{"contents", {{"kind", "markdown"}, {"value", text}}},
          {"range", range_json(doc.text, *doc.index, p.line, begin, end)}};
}

json Server::definition(const json& params) {
  Position p;
  LabelSite site;
  Document* at = at_position(params, &p);
  if (at == nullptr || !label_under(*at, p, &site)) return nullptr;
  Document& doc = *at;
  const std::string uri = params["textDocument"]["uri"];
  for (const LabelSite& d : doc.analysis.definitions) {
    // The first definition counts, as the checks keep it.
    if (d.name == site.name)
      return {{"uri", uri}, {"range", range_json(doc.text, *doc.index, d.line, d.begin, d.end)}};
  }
  return nullptr;
}

json Server::references(const json& params) {
  Position p;
  LabelSite site;
  Document* at = at_position(params, &p);
  if (at == nullptr) return nullptr;
  if (!label_under(*at, p, &site)) return json::array();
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

namespace {

constexpr int kSymbolFunction = 12;

// The symbols of blocks and labels, each label inside the innermost block that
// holds its line.
class SymbolBuilder {
 public:
  SymbolBuilder(std::string_view text, const LineIndex& index, const LanguageFacts& facts,
                const std::vector<LabelSite>& labels)
      : text_(text), index_(index), facts_(facts), labels_(labels) {}

  json build(const std::vector<Block>& blocks) {
    return level(blocks, 0, static_cast<uint32_t>(index_.count() - 1));
  }

 private:
  // Symbols of the blocks of one level and of the labels between first and last
  // that lie in none of them, in line order.
  json level(const std::vector<Block>& blocks, uint32_t first, uint32_t last) {
    json out = json::array();
    size_t b = 0;
    for (uint32_t line = first; line <= last && line < index_.count(); ++line) {
      while (next_label_ < labels_.size() && labels_[next_label_].line < line) ++next_label_;
      if (b < blocks.size() && blocks[b].open_line == line) {
        out.push_back(block(blocks[b]));
        line = blocks[b].close_line;
        ++b;
        continue;
      }
      while (next_label_ < labels_.size() && labels_[next_label_].line == line) {
        out.push_back(label(labels_[next_label_++]));
      }
    }
    return out;
  }

  json block(const Block& b) {
    const auto it = facts_.statements.find(b.code);
    const std::string keyword =
        it == facts_.statements.end() ? std::to_string(b.code) : it->second.keyword;
    const std::string_view open = index_.line(text_, b.open_line);
    size_t begin = 0;
    while (begin < open.size() && (open[begin] == ' ' || open[begin] == '\t')) ++begin;
    size_t end = begin;
    while (end < open.size() && is_word_char(open[end])) ++end;
    json range = {
        {"start", position_json({b.open_line, 0})},
        {"end",
         position_json({b.close_line, utf16_column(index_.line(text_, b.close_line), SIZE_MAX)})}};
    json symbol = {{"name", keyword},
                   {"detail", b.closed ? "lines " + std::to_string(b.open_line + 1) + "-" +
                                             std::to_string(b.close_line + 1)
                                       : "not closed"},
                   {"kind", kSymbolNamespace},
                   {"range", range},
                   {"selectionRange", range_json(text_, index_, b.open_line, begin, end)}};
    // Labels on the opening line belong to this block's level; the children cover
    // the lines after it.
    json children = level(b.children, b.open_line + 1, b.close_line);
    if (!children.empty()) symbol["children"] = std::move(children);
    return symbol;
  }

  json label(const LabelSite& s) {
    const json range = range_json(text_, index_, s.line, s.begin, s.end);
    return {
        {"name", s.name}, {"kind", kSymbolFunction}, {"range", range}, {"selectionRange", range}};
  }

  std::string_view text_;
  const LineIndex& index_;
  const LanguageFacts& facts_;
  const std::vector<LabelSite>& labels_;
  size_t next_label_ = 0;
};

}  // namespace

json Server::document_symbol(const json& params) {
  Document* found = document(params);
  if (found == nullptr) return nullptr;
  Document& doc = fresh(*found);
  return SymbolBuilder(doc.text, *doc.index, facts_, doc.analysis.definitions)
      .build(doc.analysis.blocks);
}

int run_language_server(int in_fd, int out_fd, CheckFunction check, const LanguageFacts& facts) {
  bool write_failed = false;
  Server server(std::move(check), facts, [&](std::string body) {
    const std::string out = frame(body);
    size_t done = 0;
    while (!write_failed && done < out.size()) {
      const ssize_t n = ::write(out_fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        write_failed = true;  // the client is gone; the read side will end too
        break;
      }
      done += static_cast<size_t>(n);
    }
  });
  FrameReader reader;
  std::vector<char> chunk(1 << 16);
  bool input_ended = false;
  while (!server.exited() && !write_failed) {
    // Wait for input only when nothing is queued; then take all that is waiting, so
    // that a batch of changes is checked once, at its newest version.
    std::vector<std::string> batch;
    bool malformed = false;
    for (bool wait = true;; wait = false) {
      pollfd pfd{in_fd, POLLIN, 0};
      const int ready = input_ended ? 0 : ::poll(&pfd, 1, wait ? -1 : 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      const ssize_t n = ::read(in_fd, chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        input_ended = true;
        break;
      }
      reader.add(std::string_view(chunk.data(), static_cast<size_t>(n)));
      std::string body;
      for (FrameReader::Result r; (r = reader.take(&body)) != FrameReader::Result::None;) {
        if (r == FrameReader::Result::Frame) batch.push_back(std::move(body));
        if (r == FrameReader::Result::Malformed) malformed = true;
      }
    }
    if (malformed) server.malformed();
    server.handle_batch(batch);
    if (server.exited()) break;
    server.idle();
    if (input_ended) break;
  }
  return server.exited() ? server.exit_code() : 1;
}

}  // namespace lsp
