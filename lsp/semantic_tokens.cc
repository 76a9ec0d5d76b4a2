// Semantic tokens, full and for a range: each line's pieces (line_tokens.h) in the
// protocol's relative encoding, their types and modifiers as the legend lists them.
#include <iterator>

#include "lsp/context.h"
#include "lsp/line_tokens.h"
#include "lsp/protocol.h"

namespace lsp {

using nlohmann::json;

namespace {

// Positions in the legend the initialize answer gives (methods.cc): token types
// keyword, property (a SET option), label, variable, string, number, operator,
// comment, enumMember (an operand keyword); modifiers declaration, modification,
// numeric, string, dynamic.
constexpr uint32_t kTypeOf[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};  // by TokenKind
static_assert(std::size(kTypeOf) == static_cast<size_t>(TokenKind::kValue) + 1);
constexpr uint32_t kDeclaration = 1u << 0;
constexpr uint32_t kModification = 1u << 1;
constexpr uint32_t kNumeric = 1u << 2;
constexpr uint32_t kString = 1u << 3;
constexpr uint32_t kDynamic = 1u << 4;

uint32_t modifiers(const LineToken& t, const Analysis& a, uint32_t line) {
  if (t.kind == TokenKind::kLabel) {
    return line < a.lines.size() && a.lines[line].code == kLabelLine ? kDeclaration : 0;
  }
  if (t.kind != TokenKind::kVariable) return 0;
  const uint32_t kind = t.variable == VariableKind::kNumeric  ? kNumeric
                        : t.variable == VariableKind::kString ? kString
                                                              : kDynamic;
  return kind | (t.assigned ? kModification : 0);
}

// The encoded tokens of lines [first, last].
json encode(const Document& doc, uint32_t first, uint32_t last) {
  std::vector<uint32_t> data;
  uint32_t previous_line = 0;
  uint32_t previous_start = 0;
  const auto count = static_cast<uint32_t>(doc.index->count());
  for (uint32_t i = first; i <= last && i < count; ++i) {
    const std::string_view line = doc.index->line(doc.text, i);
    for (const LineToken& t : line_tokens(line, i, doc.analysis)) {
      const uint32_t start = utf16_column(line, t.begin);
      const uint32_t end = utf16_column(line, t.end);
      if (end <= start) continue;
      data.push_back(i - previous_line);
      data.push_back(i == previous_line ? start - previous_start : start);
      data.push_back(end - start);
      data.push_back(kTypeOf[static_cast<size_t>(t.kind)]);
      data.push_back(modifiers(t, doc.analysis, i));
      previous_line = i;
      previous_start = start;
    }
  }
  return {{"data", std::move(data)}};
}

}  // namespace

json semantic_tokens_full(Context& context, const json& params) {
  Document* found = context.documents.find(params);
  if (found == nullptr) return nullptr;
  Document& doc = found->fresh();
  return encode(doc, 0, static_cast<uint32_t>(doc.index->count() - 1));
}

json semantic_tokens_range(Context& context, const json& params) {
  Document* found = context.documents.find(params);
  if (found == nullptr) return nullptr;
  Document& doc = found->fresh();
  const json& range = params.at("range");
  const Position start = position(range.at("start"));
  const Position end = position(range.at("end"));
  if (end.line < start.line) return {{"data", json::array()}};
  return encode(doc, start.line, end.line);
}

}  // namespace lsp
