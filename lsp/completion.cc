// Completion by the cursor's place in its statement: statements for the first word,
// SET's options and their values, the labels after a jump, colour names inside a
// colour's brackets.
#include <algorithm>
#include <set>

#include "grammar/statements.h"
#include "lsp/context.h"
#include "lsp/snippet.h"
#include "lsp/words.h"

namespace lsp {

using nlohmann::json;

namespace {

// Completion item kinds of the protocol.
constexpr int kItemKeyword = 14;
constexpr int kItemProperty = 10;
constexpr int kItemValue = 12;
constexpr int kItemColor = 16;
constexpr int kItemReference = 18;
constexpr int kSnippetFormat = 2;

json completion_item(const std::string& label, int kind, const std::string& detail,
                     const std::string& documentation) {
  json item = {{"label", label}, {"kind", kind}};
  if (!detail.empty()) item["detail"] = detail;
  if (!documentation.empty())
    item["documentation"] = {{"kind", "markdown"}, {"value", documentation}};
  return item;
}

// A statement or SET option: its full spelling inserted (with its operands as a
// snippet where the client takes them), the four-letter form and the operands in the
// detail.
json keyword_item(const KeywordEntry& e, int kind, bool snippets) {
  const std::string& spelling = e.spelling.empty() ? e.keyword : e.spelling;
  std::string detail = e.keyword;
  if (!e.detail.empty()) detail += " " + e.detail;
  json item = completion_item(spelling, kind, detail, e.documentation);
  item["filterText"] = spelling;
  if (snippets && !e.detail.empty()) {
    item["insertText"] = operand_snippet(spelling, e.detail);
    item["insertTextFormat"] = kSnippetFormat;
  } else {
    item["insertText"] = spelling;
  }
  return item;
}

}  // namespace

json completion(Context& context, const json& params) {
  const LanguageFacts& facts = context.facts;
  Position p;
  Document* at = context.documents.at_position(params, &p);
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
    for (const auto& [code, e] : facts.statements) {
      if (!seen.insert(e.keyword).second) continue;
      items.push_back(keyword_item(e, kItemKeyword, context.snippets));
    }
    return items;
  }
  // The statement is known from the first word: the longest keyword it begins with.
  const std::string first = upper(w[0]);
  uint16_t code = kNoStatement;
  size_t best = 0;
  for (const auto& [c, e] : facts.statements) {
    if (e.keyword.size() > best && first.compare(0, e.keyword.size(), e.keyword) == 0) {
      code = c;
      best = e.keyword.size();
    }
  }
  if (code == kSet) {
    if (complete == 1) {
      for (const auto& [sub, e] : facts.set_options) {
        items.push_back(keyword_item(e, kItemProperty, context.snippets));
      }
      return items;
    }
    const std::string option = upper(w[1]);
    for (const auto& [sub, e] : facts.set_options) {
      if (option.compare(0, e.keyword.size(), e.keyword) != 0) continue;
      if (const auto v = facts.option_values.find(sub); v != facts.option_values.end()) {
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
  if (in_brackets && std::find(facts.colour_statements.begin(), facts.colour_statements.end(),
                               code) != facts.colour_statements.end()) {
    for (const std::string& c : facts.colours)
      items.push_back(completion_item(c, kItemColor, "", ""));
  }
  return items;
}

}  // namespace lsp
