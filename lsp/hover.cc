// Hover: a statement's keyword or a SET option (full spelling, four-letter form,
// operand forms, its line of the language reference), a label (where defined, how
// often used), a variable (kind, range, where set).
#include <string>

#include "checks/checks.h"
#include "grammar/statements.h"
#include "lsp/context.h"
#include "lsp/protocol.h"
#include "lsp/variable_sites.h"
#include "lsp/words.h"

namespace lsp {

using nlohmann::json;

namespace {

// "1, 4 and 9" of zero-based lines.
std::string line_list(const std::vector<uint32_t>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The separator goes in before each number but the first, and the last one gets " and ":
    // zero-based 0, 3, 8 give "1, 4 and 9", and 0, 3 give "1 and 4". An empty list gives an empty
    // string.
    if (i > 0) out += i + 1 == lines.size() ? " and " : ", ";
    out += std::to_string(lines[i] + 1);
  }
  return out;
}

std::string times(size_t n) { return n == 1 ? std::string("once") : std::to_string(n) + " times"; }

// Walks all label sites of the analysis and matches names exactly, with no case folding here.
// Definitions keep their lines for the text, while references are only counted, so two jumps on
// different lines read "used 2 times".
std::string label_text(const Analysis& a, const std::string& name) {
  std::vector<uint32_t> defined;
  size_t used = 0;
  for (const LabelSite& d : a.definitions) {
    if (d.name == name) defined.push_back(d.line);
  }
  for (const LabelSite& r : a.references) {
    if (r.name == name) ++used;
  }
  std::string text = "**" + name + "** label\n\n";
  if (defined.empty()) {
    text += "Not defined in this script";
  } else if (defined.size() == 1) {
    text += "Defined on line " + line_list(defined);
  } else {
    text += "Defined on lines " + line_list(defined) + " (the first counts)";
  }
  text += used == 0 ? "; never used." : "; used " + times(used) + ".";
  return text;
}

std::string variable_text(const Document& doc, const LineToken& t) {
  const char letter = variable_letter(t.variable);
  const char* kind = t.variable == VariableKind::kNumeric  ? "numeric"
                     : t.variable == VariableKind::kString ? "string"
                                                           : "dynamic string";
  // The bank is a count of variables numbered from 0, so the last valid number is bank - 1: a bank
  // of 100 would show as "N0-N99", and number 100 is already outside it.
  const uint16_t bank = t.variable == VariableKind::kNumeric  ? kNumericVars
                        : t.variable == VariableKind::kString ? kStringVars
                                                              : kDynamicVars;
  const std::string name = std::string(1, letter) + std::to_string(t.number);
  std::string text = "**" + name + "** " + kind + " variable (" + letter + "0-" + letter +
                     std::to_string(bank - 1) + ")";
  if (t.number >= bank) text += ", outside its bank";
  std::vector<uint32_t> set;
  size_t uses = 0;
  for (const VariableSite& s : variable_sites(doc, t.variable, t.number)) {
    ++uses;
    // A line that sets the variable twice is listed once. Only the last stored line is compared,
    // so this relies on the sites of a line coming one after another. Every site adds to uses, the
    // setting ones included.
    if (s.token.assigned && (set.empty() || set.back() != s.line)) set.push_back(s.line);
  }
  text += "\n\n";
  text += set.empty() ? "Never set in this script"
                      : "Set on line" + std::string(set.size() > 1 ? "s " : " ") + line_list(set);
  text += "; named " + times(uses) + ".";
  return text;
}

// Builds the Markdown from a catalogue entry. An entry without a full spelling falls back to its
// keyword, and the short form is then left out because it would repeat the title; with MESS and
// MESSAGE the title is "**MESSAGE** (`MESS`)".
std::string keyword_text(const KeywordEntry& e) {
  const std::string& spelling = e.spelling.empty() ? e.keyword : e.spelling;
  std::string text = "**" + spelling + "**";
  if (spelling != e.keyword) text += " (`" + e.keyword + "`)";
  text += "\n\n`" + spelling + (e.detail.empty() ? "" : " " + e.detail) + "`";
  if (!e.documentation.empty()) text += "\n\n" + e.documentation;
  return text;
}

// The hover result of the protocol: Markdown contents plus the range of the piece described, which
// the caller gives as byte columns of the line.
json answer(const Document& doc, uint32_t line, size_t begin, size_t end, std::string text) {
  return {{"contents", {{"kind", "markdown"}, {"value", std::move(text)}}},
          {"range", range_json(doc.text, *doc.index, line, begin, end)}};
}

}  // namespace

// Tries the label under the cursor, then a variable, then a keyword, and answers with the first
// that fits. JSON null is the reply when the document is not found or nothing is there to
// describe.
json hover(Context& context, const json& params) {
  Position p;
  Document* at = context.documents.at_position(params, &p);
  if (at == nullptr) return nullptr;
  Document& doc = *at;
  LabelSite site;
  if (doc.label_under(p, &site)) {
    return answer(doc, site.line, site.begin, site.end, label_text(doc.analysis, site.name));
  }
  LineToken variable{};
  if (variable_under(doc, p, &variable)) {
    return answer(doc, p.line, variable.begin, variable.end, variable_text(doc, variable));
  }
  const std::string_view line = doc.index->line(doc.text, p.line);
  // The position counts characters as the protocol does, but the scans below index bytes, so it is
  // converted first.
  const size_t column = byte_column(line, p.character);
  // The word under the cursor and its place among the line's words.
  size_t begin = column;
  while (begin > 0 && is_word_char(line[begin - 1])) --begin;
  size_t end = column;
  while (end < line.size() && is_word_char(line[end])) ++end;
  // The left scan looks at the byte before the cursor, so a cursor just behind a word still finds
  // it. Both ends meet only when no word character touches the cursor.
  if (begin == end) return nullptr;
  // Counts the words before this one: in "SET ALARM ON" with the cursor on ALARM, the text before
  // it is "SET ", which gives place 1.
  const size_t place = words(line.substr(0, begin)).size();
  const LineFacts& facts = doc.analysis.lines[p.line];
  const KeywordEntry* entry = nullptr;
  // The entry is looked up by the code the analysis gave the line, not by the word's text, so a
  // short and a full spelling lead to the same entry. A code without an entry leaves the pointer
  // null.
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
  return answer(doc, p.line, begin, end, keyword_text(*entry));
}

}  // namespace lsp
