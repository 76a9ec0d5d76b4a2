// Cuts a line into the pieces the editor colours: a small scan of the text guided by
// the statement code the engine found and by the label sites of the analysis.
#include "lsp/line_tokens.h"

#include <cctype>
#include <cstdint>
#include <span>
#include <string_view>

#include "compiler/writer_tables.h"
#include "grammar/statements.h"
#include "lsp/colour_names.h"  // generated from grammar/script.gram

namespace lsp {

namespace {

bool is_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '@' || c == '^' || c == '_';
}
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The one-character operators and signs of expressions, and the words of relations
// and logic, as the grammar's nodes "operator", "relation" and "logic-op" spell them.
constexpr std::string_view kOperatorChars = "+-*/=~&|^\\";
constexpr std::string_view kOperatorWords[] = {"EQ", "NE",  "LT", "LE",  "GT",
                                               "GE", "AND", "OR", "XOR", "NOT"};

bool is_operator_word(std::string_view word) {
  if (word.size() > 3) return false;
  char up[4] = {};
  for (size_t i = 0; i < word.size(); ++i) {
    up[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[i])));
  }
  for (std::string_view w : kOperatorWords) {
    if (w == std::string_view(up, word.size())) return true;
  }
  return false;
}

// Whether the word begins with `name`, case folded (and is no longer, when `whole`).
bool names_word(std::string_view name, bool whole, std::string_view word) {
  if (name.empty() || word.size() < name.size()) return false;
  if (whole && word.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(word[i])) !=
        std::toupper(static_cast<unsigned char>(name[i]))) {
      return false;
    }
  }
  return true;
}

// Whether operand slot `slot` (0 first, split by commas) of the statement is a
// variable it sets: "Nn" or "Sn" in the catalogue's operand summary.
bool slot_is_set(uint16_t code, size_t slot) {
  if (code == StatementCode::kNumericAssign || code == StatementCode::kStringAssign) {
    return slot == 0;
  }
  const StatementFacts* facts = statement_facts(code);
  if (facts == nullptr) return false;
  std::string_view operands = facts->operands;
  for (size_t i = 0; i < slot; ++i) {
    const size_t comma = operands.find(',');
    if (comma == std::string_view::npos) return false;
    operands.remove_prefix(comma + 1);
  }
  operands = operands.substr(0, operands.find(','));
  while (!operands.empty() && operands.front() == ' ') operands.remove_prefix(1);
  return operands.starts_with("Nn") || operands.starts_with("Sn") || operands.starts_with("[Nn") ||
         operands.starts_with("[Sn");
}

// The end of the first word from `i` on (blanks skipped), and its start in *begin.
size_t next_word(std::string_view line, size_t i, size_t* begin) {
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  *begin = i;
  while (i < line.size() && is_name_char(line[i])) ++i;
  return i;
}

}  // namespace

bool is_operand_keyword(std::string_view word) {
  for (const char* colour : kColourNames) {
    if (names_word(colour, false, word)) return true;
  }
  // The table: a count byte, then that many characters, name after name.
  const std::span<const uint8_t> table = kOperandKeywordTable;
  size_t at = 0;
  while (at < table.size()) {
    const size_t size = table[at];
    const size_t name = at + 1;
    if (size > table.size() - name) return false;  // a cut-off entry ends the walk
    at = name + size;
    std::string_view text(reinterpret_cast<const char*>(table.data() + name), size);
    const bool blank = !text.empty() && text.back() == ' ';
    if (blank) text.remove_suffix(1);
    if (names_word(text, blank || text.size() < 4, word)) return true;
  }
  return false;
}

char variable_letter(VariableKind kind) {
  switch (kind) {
    case VariableKind::kNumeric:
      return 'N';
    case VariableKind::kString:
      return 'S';
    case VariableKind::kDynamic:
      return 'V';
  }
  return '?';
}

std::vector<LineToken> line_tokens(std::string_view line, uint32_t line_no,
                                   const Analysis& analysis) {
  std::vector<LineToken> out;
  if (line_no >= analysis.lines.size()) return out;
  const LineFacts& facts = analysis.lines[line_no];
  if (facts.code == kCommentLine) {
    size_t begin = 0;
    while (begin < line.size() && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
    if (begin < line.size()) out.push_back({TokenKind::kComment, begin, line.size()});
    return out;
  }
  size_t i = 0;
  // The statement's own words: its keyword, and SET's option after it.
  const bool keyword_first = facts.code != kNoStatement && facts.code != kLabelLine &&
                             facts.code != StatementCode::kNumericAssign &&
                             facts.code != StatementCode::kStringAssign;
  if (keyword_first) {
    size_t begin = 0;
    i = next_word(line, 0, &begin);
    if (i > begin) out.push_back({TokenKind::kKeyword, begin, i});
    if (facts.code == StatementCode::kSet) {
      const size_t end = next_word(line, i, &begin);
      if (end > begin) {
        out.push_back({TokenKind::kOption, begin, end});
        i = end;
      }
    }
  }
  // Label sites of this line, in column order.
  std::vector<const LabelSite*> labels;
  for (const auto* list : {&analysis.definitions, &analysis.references}) {
    for (const LabelSite& s : *list) {
      if (s.line == line_no && s.begin >= i) labels.push_back(&s);
    }
  }
  size_t slot = 0;  // operand slot by commas outside strings and brackets
  int depth = 0;
  while (i < line.size()) {
    const char c = line[i];
    const LabelSite* site = nullptr;
    for (const LabelSite* s : labels) {
      if (s->begin == i) site = s;
    }
    if (site != nullptr && site->end > i) {
      out.push_back({TokenKind::kLabel, i, site->end});
      i = site->end;
      continue;
    }
    if (c == ';') {  // the rest of the line is a comment
      out.push_back({TokenKind::kComment, i, line.size()});
      break;
    }
    if (c == '"') {
      size_t end = i + 1;
      while (end < line.size() && line[end] != '"') end += line[end] == '`' ? 2 : 1;
      end = end < line.size() ? end + 1 : line.size();
      out.push_back({TokenKind::kString, i, end});
      i = end;
      continue;
    }
    if (c == ',' && depth == 0) ++slot;
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (kOperatorChars.find(c) != std::string_view::npos) {
      out.push_back({TokenKind::kOperator, i, i + 1});
      ++i;
      continue;
    }
    if (is_digit(c)) {
      size_t end = i + 1;
      if (c == '0' && end < line.size() && (line[end] == 'x' || line[end] == 'X')) {
        ++end;
        while (end < line.size() && is_hex(line[end])) ++end;
      } else {
        while (end < line.size() && is_digit(line[end])) ++end;
      }
      if (end < line.size() && is_name_char(line[end])) {  // part of a word
        while (end < line.size() && is_name_char(line[end])) ++end;
      } else {
        out.push_back({TokenKind::kNumber, i, end});
      }
      i = end;
      continue;
    }
    if (is_name_char(c)) {
      size_t end = i;
      while (end < line.size() && is_name_char(line[end])) ++end;
      const std::string_view word = line.substr(i, end - i);
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
      bool digits = word.size() >= 2 && word.size() <= 6;
      for (size_t k = 1; digits && k < word.size(); ++k) digits = is_digit(word[k]);
      if (digits && (letter == 'N' || letter == 'S' || letter == 'V') &&
          facts.code != kNoStatement && facts.code != kLabelLine) {
        LineToken t{TokenKind::kVariable, i, end};
        t.variable = letter == 'N'   ? VariableKind::kNumeric
                     : letter == 'S' ? VariableKind::kString
                                     : VariableKind::kDynamic;
        uint32_t n = 0;
        for (size_t k = 1; k < word.size(); ++k) n = n * 10 + static_cast<uint32_t>(word[k] - '0');
        t.number = n;
        t.assigned = depth == 0 && slot_is_set(facts.code, slot);
        out.push_back(t);
      } else if (is_operator_word(word) && facts.code != kLabelLine) {
        out.push_back({TokenKind::kOperator, i, end});
      } else if (facts.code != kNoStatement && facts.code != kLabelLine &&
                 is_operand_keyword(word)) {
        out.push_back({TokenKind::kValue, i, end});
      }
      i = end;
      continue;
    }
    ++i;
  }
  return out;
}

}  // namespace lsp
