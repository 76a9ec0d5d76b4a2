// Document symbols: the control-structure blocks as a tree, each named by its opener's
// full spelling (WHILE, SWITCH), each label inside the innermost block that holds its
// line.
#include "lsp/context.h"
#include "lsp/protocol.h"
#include "lsp/words.h"

namespace lsp {

using nlohmann::json;

namespace {

// Symbol kinds of the protocol.
constexpr int kSymbolNamespace = 3;
constexpr int kSymbolFunction = 12;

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
    const std::string name =
        it == facts_.statements.end() ? std::to_string(b.code) : it->second.spelling;
    const std::string_view open = index_.line(text_, b.open_line);
    size_t begin = 0;
    while (begin < open.size() && (open[begin] == ' ' || open[begin] == '\t')) ++begin;
    size_t end = begin;
    while (end < open.size() && is_word_char(open[end])) ++end;
    json range = {
        {"start", position_json({b.open_line, 0})},
        {"end",
         position_json({b.close_line, utf16_column(index_.line(text_, b.close_line), SIZE_MAX)})}};
    json symbol = {{"name", name},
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

json document_symbol(Context& context, const json& params) {
  Document* found = context.documents.find(params);
  if (found == nullptr) return nullptr;
  Document& doc = found->fresh();
  return SymbolBuilder(doc.text, *doc.index, context.facts, doc.analysis.definitions)
      .build(doc.analysis.blocks);
}

}  // namespace lsp
