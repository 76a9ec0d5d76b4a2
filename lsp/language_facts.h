// What completion and hover offer, from the statement catalogue and the grammar's
// colour names.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lsp {

// The statements and SET options with their operand forms and descriptions, the
// values an option takes, the colour names.
struct KeywordEntry {
  std::string keyword;        // as the grammar matches it: "MESS"
  std::string spelling;       // in full, as scripts are written: "MESSAGE"
  std::string detail;         // operand forms
  std::string documentation;  // Markdown
};

struct LanguageFacts {
  std::map<uint16_t, KeywordEntry> statements;   // by statement code
  std::map<uint16_t, KeywordEntry> set_options;  // by SET sub-code
  std::map<uint16_t, std::vector<std::string>> option_values;
  std::vector<std::string> colours;
  std::vector<uint16_t> colour_statements;  // statements whose operands are colours
};

[[nodiscard]] const LanguageFacts& language_facts();

}  // namespace lsp
