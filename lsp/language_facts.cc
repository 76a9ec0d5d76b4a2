// The language facts of the server, built once from the statement catalogue.
#include "lsp/language_facts.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "grammar/statements.h"
#include "lsp/colour_names.h"  // generated from grammar/script.gram

namespace lsp {

namespace {

std::string operands_of(const char* operands) {
  return std::string_view(operands) == "-" ? std::string() : std::string(operands);
}

// The values an option's operand summary lists first, as in "ON/OFF" or
// "NAME/SUBDIR/PGM/SCRIPT number text": the words of capitals among the
// alternatives split by "/" ("text" and "number" name operand kinds, not values).
std::vector<std::string> listed_values(std::string_view operands) {
  const std::string_view first = operands.substr(0, operands.find_first_of(" ,"));
  if (first.find('/') == std::string_view::npos) return {};
  std::vector<std::string> values;
  size_t start = 0;
  while (start <= first.size()) {
    const size_t slash = std::min(first.find('/', start), first.size());
    const std::string_view word = first.substr(start, slash - start);
    const bool capitals = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
      return std::isupper(static_cast<unsigned char>(c)) ||
             std::isdigit(static_cast<unsigned char>(c)) || c == '_';
    });
    if (capitals) values.emplace_back(word);
    start = slash + 1;
  }
  return values;
}

}  // namespace

const LanguageFacts& language_facts() {
  static const LanguageFacts facts = [] {
    LanguageFacts f;
    for (const StatementFacts& s : kStatementCatalogue) {
      if (*s.keyword == '\0') continue;
      f.statements[s.code] = {s.keyword, s.spelling, operands_of(s.operands), s.description};
      if (std::string_view(s.operands).find("colour") != std::string_view::npos) {
        f.colour_statements.push_back(s.code);
      }
    }
    for (const SetOptionFacts& o : kSetOptionCatalogue) {
      f.set_options[o.sub_code] = {o.keyword, o.spelling, operands_of(o.operands), o.description};
      std::vector<std::string> values = listed_values(o.operands);
      if (!values.empty()) f.option_values[o.sub_code] = std::move(values);
    }
    for (const char* colour : kColourNames) f.colours.emplace_back(colour);
    return f;
  }();
  return facts;
}

}  // namespace lsp
