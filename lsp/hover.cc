// Hover on a statement's keyword or a SET option: its operand forms and description.
#include "grammar/statements.h"
#include "lsp/context.h"
#include "lsp/protocol.h"
#include "lsp/words.h"

namespace lsp {

using nlohmann::json;

json hover(Context& context, const json& params) {
  Position p;
  Document* at = context.documents.at_position(params, &p);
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
    if (const auto it = context.facts.statements.find(facts.code);
        it != context.facts.statements.end())
      entry = &it->second;
  } else if (place == 1 && facts.code == kSet) {
    if (const auto it = context.facts.set_options.find(facts.sub_code);
        it != context.facts.set_options.end())
      entry = &it->second;
  }
  if (entry == nullptr) return nullptr;
  std::string text = "**" + entry->keyword + "**";
  if (!entry->detail.empty()) text += " `" + entry->detail + "`";
  if (!entry->documentation.empty()) text += "\n\n" + entry->documentation;
  return {{"contents", {{"kind", "markdown"}, {"value", text}}},
          {"range", range_json(doc.text, *doc.index, p.line, begin, end)}};
}

}  // namespace lsp
