// Signature help: the operand forms of the statement (or SET option) being written,
// the operand under the cursor counted by the commas before it.
#include "grammar/statements.h"
#include "lsp/context.h"
#include "lsp/words.h"

namespace lsp {

using nlohmann::json;

namespace {

// The operand summary split at its commas: each piece's [begin, end) in `label`
// from `offset` on.
json parameters(std::string_view operands, size_t offset) {
  json out = json::array();
  size_t start = 0;
  while (start < operands.size()) {
    while (start < operands.size() && operands[start] == ' ') ++start;
    size_t end = operands.find(',', start);
    if (end == std::string_view::npos) end = operands.size();
    size_t last = end;
    while (last > start && operands[last - 1] == ' ') --last;
    if (last > start) out.push_back({{"label", {offset + start, offset + last}}});
    start = end + 1;
  }
  return out;
}

// Commas outside strings and brackets in the text.
size_t commas(std::string_view text) {
  size_t n = 0;
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '`') ++i;
      if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (c == ',' && depth == 0) ++n;
  }
  return n;
}

}  // namespace

json signature_help(Context& context, const json& params) {
  Position p;
  Document* at = context.documents.at_position(params, &p);
  if (at == nullptr) return nullptr;
  Document& doc = *at;
  const std::string_view line = doc.index->line(doc.text, p.line);
  const std::string_view prefix = line.substr(0, byte_column(line, p.character));
  const std::vector<std::string_view> w = words(prefix);
  if (w.empty() || prefix.find(';') != std::string_view::npos) return nullptr;
  // The statement: the longest keyword the first word starts with.
  const std::string first = upper(w[0]);
  const KeywordEntry* entry = nullptr;
  uint16_t code = 0;
  for (const auto& [c, e] : context.facts.statements) {
    if (first.compare(0, e.keyword.size(), e.keyword) == 0 &&
        (entry == nullptr || e.keyword.size() > entry->keyword.size())) {
      entry = &e;
      code = c;
    }
  }
  if (entry == nullptr) return nullptr;
  std::string head = entry->spelling.empty() ? entry->keyword : entry->spelling;
  size_t operands_from = w[0].size();  // where the operands start in the prefix
  if (code == kSet) {
    if (w.size() < 2 || (w.size() == 2 && prefix.back() != ' ')) return nullptr;
    const std::string option = upper(w[1]);
    const KeywordEntry* chosen = nullptr;
    for (const auto& [sub, e] : context.facts.set_options) {
      if (option.compare(0, e.keyword.size(), e.keyword) == 0 &&
          (chosen == nullptr || e.keyword.size() > chosen->keyword.size()))
        chosen = &e;
    }
    if (chosen == nullptr) return nullptr;
    head += " " + (chosen->spelling.empty() ? chosen->keyword : chosen->spelling);
    entry = chosen;
    operands_from = static_cast<size_t>(w[1].data() - prefix.data()) + w[1].size();
  } else if (w.size() == 1 && prefix.back() != ' ' && prefix.back() != '\t') {
    return nullptr;  // still in the keyword
  }
  if (entry->detail.empty()) return nullptr;
  const std::string label = head + " " + entry->detail;
  json parts = parameters(entry->detail, head.size() + 1);
  if (parts.empty()) return nullptr;
  const size_t active = std::min(commas(prefix.substr(operands_from)), parts.size() - 1);
  json signature = {{"label", label}, {"parameters", parts}};
  if (!entry->documentation.empty()) signature["documentation"] = entry->documentation;
  return {{"signatures", json::array({signature})},
          {"activeSignature", 0},
          {"activeParameter", active}};
}

}  // namespace lsp
