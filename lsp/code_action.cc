// Code actions: the quick fixes of findings that have one sure fix (a misspelt
// statement or SET option, a domain left open, LF line ends), silencing a finding on
// its line, and formatting the document.
#include <optional>

#include "checker/suggest.h"
#include "grammar/statements.h"
#include "lsp/context.h"
#include "lsp/document_format.h"
#include "lsp/protocol.h"

namespace lsp {

using nlohmann::json;

namespace {

constexpr std::string_view kDisablePrefix = "* taviq-check: disable=";

class Actions {
 public:
  Actions(Document& doc, std::string uri) : doc_(doc), uri_(std::move(uri)) {}

  // An action of edits of this document, for the diagnostic (or none).
  void add(const std::string& title, const char* kind, json edits, const json* diagnostic,
           bool preferred = false) {
    json action = {
        {"title", title}, {"kind", kind}, {"edit", {{"changes", {{uri_, std::move(edits)}}}}}};
    if (diagnostic != nullptr) action["diagnostics"] = json::array({*diagnostic});
    if (preferred) action["isPreferred"] = true;
    out.push_back(std::move(action));
  }

  json edit(uint32_t line, size_t begin, size_t end, std::string text) const {
    return {{"range", range_json(doc_.text, *doc_.index, line, begin, end)},
            {"newText", std::move(text)}};
  }
  // An insertion at the start of a line (or at the text's end, past the last line).
  json insert_before(uint32_t line, std::string text) const {
    if (line >= doc_.index->count()) {
      const auto last = static_cast<uint32_t>(doc_.index->count() - 1);
      const size_t end = doc_.index->line(doc_.text, last).size();
      const bool open_last = end > 0;  // the text does not end with a line end
      return edit(last, end, end, open_last ? line_end() + text : text);
    }
    return edit(line, 0, 0, text + line_end());
  }
  std::string line_end() const {
    return doc_.text.find("\r\n") != std::string::npos || doc_.text.find('\n') == std::string::npos
               ? "\r\n"
               : "\n";
  }
  std::string_view line(uint32_t i) const { return doc_.index->line(doc_.text, i); }

  Document& doc_;
  std::string uri_;
  json out = json::array();
};

size_t indent_of(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return i;
}

// A misspelt statement keyword, or SET option after SET: the word replaced by the one
// spelling nearest it, the same word and spelling taviq-check's "did you mean" names.
void misspelt_word(Actions& a, uint32_t line_no, const json& diagnostic) {
  const std::string_view line = a.line(line_no);
  const std::optional<checker::SpellingFix> fix = checker::suggest_spelling(line);
  if (!fix || fix->start > line.size() || fix->length > line.size() - fix->start) return;
  a.add("Did you mean " + fix->replacement + "?", "quickfix",
        json::array({a.edit(line_no, fix->start, fix->start + fix->length, fix->replacement)}),
        &diagnostic, true);
}

// The block of a domain left open that starts on the line, or null.
const Block* open_block(const std::vector<Block>& blocks, uint32_t line) {
  for (const Block& b : blocks) {
    if (b.open_line == line && !b.closed) return &b;
    if (const Block* inner = open_block(b.children, line)) return inner;
  }
  return nullptr;
}

// The domain's closer, inserted before the first statement after its opener that is
// indented no deeper than the opener and lies in none of the blocks inside it; with
// none, at the end of the text.
void missing_closer(Actions& a, uint32_t line_no, const json& diagnostic) {
  const Block* block = open_block(a.doc_.analysis.blocks, line_no);
  const StatementFacts* opener = block == nullptr ? nullptr : statement_facts(block->code);
  if (opener == nullptr || !opener->domain.opens) return;
  const DomainFacts& domain = domain_facts(opener->domain.opened);
  const std::string_view open_line = a.line(line_no);
  const size_t indent = indent_of(open_line);
  const auto count = static_cast<uint32_t>(a.doc_.index->count());
  uint32_t at = count;
  uint32_t last_text = line_no;  // the last line with text in the block
  for (uint32_t i = line_no + 1; i < count; ++i) {
    bool inside_child = false;
    for (const Block& child : block->children) {
      if (i >= child.open_line && i <= child.close_line && child.closed) inside_child = true;
    }
    const std::string_view l = a.line(i);
    const bool text = l.find_first_not_of(" \t") != std::string_view::npos;
    const uint16_t code = a.doc_.analysis.lines[i].code;
    if (!inside_child && text && code != kCommentLine && indent_of(l) <= indent) {
      at = i;
      break;
    }
    if (text) last_text = i;
  }
  // Not after the blank lines that end the block.
  if (at == count && last_text + 1 < count) at = last_text + 1;
  const std::string closer = std::string(open_line.substr(0, indent)) + domain.closer_spelling;
  a.add(std::string("Insert ") + domain.closer_spelling, "quickfix",
        json::array({a.insert_before(at, closer)}), &diagnostic, true);
}

// The whole text with CR LF line ends.
void convert_line_ends(Actions& a, const json& diagnostic) {
  std::string converted;
  const std::string& text = a.doc_.text;
  converted.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) converted.push_back('\r');
    converted.push_back(text[i]);
  }
  const auto last = static_cast<uint32_t>(a.doc_.index->count() - 1);
  const json edit = {{"range",
                      {{"start", position_json({0, 0})},
                       {"end", position_json({last, utf16_column(a.line(last), SIZE_MAX)})}}},
                     {"newText", converted}};
  a.add("Convert the line ends to CR LF", "quickfix", json::array({edit}), &diagnostic, true);
}

// A disable comment for the code on the line before, or the code added to the one
// that stands there.
void disable_for_line(Actions& a, uint32_t line_no, const std::string& code,
                      const json& diagnostic) {
  const std::string title = "Disable " + code + " for this line";
  if (line_no > 0) {
    const std::string_view before = a.line(line_no - 1);
    if (before.starts_with(kDisablePrefix)) {
      size_t end = kDisablePrefix.size();
      while (end < before.size() && before[end] != ' ' && before[end] != '\t') ++end;
      const std::string_view list =
          before.substr(kDisablePrefix.size(), end - kDisablePrefix.size());
      if (list.find(code) != std::string_view::npos) return;
      a.add(title, "quickfix", json::array({a.edit(line_no - 1, end, end, "," + code)}),
            &diagnostic);
      return;
    }
  }
  a.add(title, "quickfix",
        json::array({a.insert_before(line_no, std::string(kDisablePrefix) + code)}), &diagnostic);
}

bool wanted(const json& params, std::string_view kind) {
  const json context = params.value("context", json::object());
  if (!context.is_object() || !context.contains("only") || !context["only"].is_array()) return true;
  for (const json& k : context["only"]) {
    if (!k.is_string()) continue;
    const std::string prefix = k.get<std::string>();
    if (kind == prefix || (kind.starts_with(prefix) && kind[prefix.size()] == '.')) return true;
  }
  return false;
}

}  // namespace

json code_action(Context& context, const json& params) {
  Document* found = context.documents.find(params);
  if (found == nullptr) return nullptr;
  Document& doc = found->fresh();
  const std::string uri = params["textDocument"]["uri"];
  Actions actions(doc, uri);
  const json diagnostics =
      params.value("context", json::object()).value("diagnostics", json::array());
  if (wanted(params, "quickfix")) {
    for (const json& d : diagnostics) {
      if (!d.is_object() || !d.contains("code") || !d["code"].is_string()) continue;
      const std::string code = d["code"];
      const uint32_t line = position(d.at("range").at("start")).line;
      if (line >= doc.index->count()) continue;
      if (code == "TQ101") misspelt_word(actions, line, d);
      if (code == "TQ304") missing_closer(actions, line, d);
      if (code == "TQ501") convert_line_ends(actions, d);
      if (code != "TQ501") disable_for_line(actions, line, code, d);
    }
  }
  if (wanted(params, "source.format")) {
    json edits = format_edits(doc, indent_for(uri));
    if (!edits.empty()) actions.add("Format document", "source.format", std::move(edits), nullptr);
  }
  return actions.out;
}

}  // namespace lsp
