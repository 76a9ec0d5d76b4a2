// stmtcat's library: the grammar scan, the catalogue reader and its checks, and the
// writer of the generated header.
#include "generators/stmtcat/stmtcat.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

#include "generators/grammar_source/grammar_source.h"
#include "grammar/actions.h"
#include "grammar/statement_facts.h"
#include "grammar/table_format.h"

namespace {

constexpr uint16_t kFirstUntokenedCode = 1000;  // assignments and one-line IF/ELSE
constexpr std::string_view kSetKeyword = "SET ";

std::string where(std::string_view file, int line) {
  return std::string(file) + ":" + std::to_string(line) + ": ";
}

std::string trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A number in decimal or 0x hexadecimal, all of the text.
std::optional<unsigned long> number_of(const std::string& text) {
  if (text.empty()) return std::nullopt;
  size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &used, 0);
  } catch (...) {
    return std::nullopt;
  }
  if (used != text.size()) return std::nullopt;
  return value;
}

// An alternative that begins with `"KW"=value` (one value): the statement or option it
// gives, and whether "~" follows the keyword.
struct LeadingKeyword {
  std::string keyword;
  std::optional<uint32_t> value;  // none: the keyword appends nothing
  bool tilde;
  int line;
};
std::optional<LeadingKeyword> leading_keyword(const SourceAlternative& a) {
  if (a.elements.empty() || a.elements[0].kind != SourceElement::Kind::kKeyword) {
    return std::nullopt;
  }
  const SourceElement& k = a.elements[0];
  if (k.values.size() > 1) return std::nullopt;  // "KW"=(v,w): an operand, not a head
  LeadingKeyword found{k.text, std::nullopt, false, k.line};
  if (!k.values.empty()) found.value = k.values[0];
  found.tilde = a.elements.size() > 1 && a.elements[1].kind == SourceElement::Kind::kTilde;
  return found;
}

// The EMIT(0x0105, code) heads among the elements, groups included, in source order.
void head_codes(const std::vector<SourceElement>& elements,
                std::vector<std::pair<uint16_t, int>>* codes) {
  for (const SourceElement& e : elements) {
    if (e.kind == SourceElement::Kind::kGroup) {
      for (const SourceAlternative& a : e.alternatives) head_codes(a.elements, codes);
    } else if (e.kind == SourceElement::Kind::kAction && e.values.size() == 3 &&
               e.values[0] == kEmitWords && e.values[1] == kStatementHead) {
      codes->emplace_back(static_cast<uint16_t>(e.values[2]), e.line);
    }
  }
}

bool statement_node(const std::string& name) {
  return name.rfind("statements-", 0) == 0 ||
         (name.size() > 10 && name.compare(name.size() - 10, 10, "-statement") == 0);
}

// ---------------------------------------------------------------- the catalogue

struct Row {
  int line;
  unsigned long code;
  std::string name;
  std::string keyword;   // "" for "-"
  std::string spelling;  // "" for "-"
  unsigned long words;
  unsigned long replaced;
  std::string role;
  std::string operands;
  std::string description;
  bool explained;  // a comment stands directly above
};

struct Table {
  std::vector<Row> statements;
  std::vector<Row> set_options;
};

class CatalogueReader {
 public:
  CatalogueReader(std::string_view file, std::string* error) : file_(file), error_(error) {}

  bool read(std::string_view text, Table* table) {
    std::vector<Row>* section = nullptr;
    bool comment_above = false;
    int number = 0;
    for (const std::string& raw : split_lines(text)) {
      ++number;
      const std::string line = trim(raw);
      if (line.empty()) {
        comment_above = false;
        continue;
      }
      if (line[0] == '#') {
        comment_above = true;
        continue;
      }
      if (line == "[statements]" || line == "[set-options]") {
        section = line == "[statements]" ? &table->statements : &table->set_options;
        comment_above = false;
        continue;
      }
      if (section == nullptr) return fail(number, "a line before [statements]");
      Row row{};
      if (!parse_row(line, number, &row)) return false;
      row.explained = comment_above;
      comment_above = false;
      section->push_back(row);
    }
    return true;
  }

 private:
  bool fail(int line, const std::string& message) {
    *error_ = where(file_, line) + message;
    return false;
  }

  bool parse_row(const std::string& line, int number, Row* row) {
    const size_t bar = line.find(" | ");
    if (bar == std::string::npos)
      return fail(number, "no \" | \" between operands and description");
    row->description = trim(line.substr(bar + 3));
    std::istringstream fields(line.substr(0, bar));
    std::string code, words, replaced;
    if (!(fields >> code >> row->name >> row->keyword >> row->spelling >> words >> replaced >>
          row->role)) {
      return fail(number,
                  "expected: code name keyword spelling words replaced role operands | "
                  "description");
    }
    std::getline(fields, row->operands);
    row->operands = trim(row->operands);
    const auto code_value = number_of(code);
    const auto words_value = number_of(words);
    const auto replaced_value = number_of(replaced);
    if (!code_value || *code_value > 0xFFFF) return fail(number, "bad code '" + code + "'");
    if (!words_value || *words_value > 3) return fail(number, "words must be 0 to 3");
    if (!replaced_value || *replaced_value > 255) return fail(number, "bad replaced count");
    if (row->name.size() < 2 || row->name[0] != 'k' ||
        !std::isupper(static_cast<unsigned char>(row->name[1])))
      return fail(number, "the name must be a constant like kAcce");
    if (row->operands.empty()) return fail(number, "no operands (write - for none)");
    if (row->description.empty()) return fail(number, "no description");
    if (row->keyword == "-") row->keyword.clear();
    if (row->spelling == "-") row->spelling.clear();
    row->line = number;
    row->code = *code_value;
    row->words = *words_value;
    row->replaced = *replaced_value;
    return true;
  }

  std::string_view file_;
  std::string* error_;
};

// ---------------------------------------------------------------- roles

std::optional<unsigned> domain_index(const std::string& name) {
  for (unsigned i = 0; i < std::size(kDomainNames); ++i) {
    if (name == kDomainNames[i]) return i;
  }
  return std::nullopt;
}

struct Role {
  unsigned closes = 0;
  unsigned inside = 0;
  std::optional<unsigned> opens;
  bool jumps = false;
  bool ends = false;
};

// The bits of "D/E/..." domain names.
bool domain_bits(const std::string& names, unsigned* bits) {
  std::istringstream in(names);
  for (std::string name; std::getline(in, name, '/');) {
    const auto index = domain_index(name);
    if (!index) return false;
    *bits |= 1u << *index;
  }
  return *bits != 0;
}

bool parse_role(const std::string& text, Role* role) {
  if (text == "-") return true;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ',');) {
    if (part == "jumps") {
      role->jumps = true;
    } else if (part == "ends") {
      role->ends = true;
    } else if (part.rfind("opens=", 0) == 0) {
      role->opens = domain_index(part.substr(6));
      if (!role->opens) return false;
    } else if (part.rfind("closes=", 0) == 0) {
      if (!domain_bits(part.substr(7), &role->closes)) return false;
    } else if (part.rfind("in=", 0) == 0) {
      if (!domain_bits(part.substr(3), &role->inside)) return false;
    } else {
      return false;
    }
  }
  return role->closes == 0 || role->inside == 0;
}

// ---------------------------------------------------------------- checks and output

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

std::string domain_comment(unsigned bits) {
  std::string names;
  for (unsigned i = 0; i < std::size(kDomainNames); ++i) {
    if ((bits & (1u << i)) == 0) continue;
    if (!names.empty()) names += ' ';
    names += kDomainNames[i];
  }
  return names;
}

std::string hex_byte(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

class Generator {
 public:
  Generator(std::string_view file, const GrammarStatements& grammar, std::string* error)
      : file_(file), grammar_(grammar), error_(error) {}

  bool run(Table& table, std::string* header) {
    if (!check(table.statements, grammar_.statements, "statement code", false) ||
        !check(table.set_options, grammar_.set_options, "SET sub-code", true)) {
      return false;
    }
    auto by_code = [](const Row& a, const Row& b) { return a.code < b.code; };
    std::sort(table.statements.begin(), table.statements.end(), by_code);
    std::sort(table.set_options.begin(), table.set_options.end(), by_code);
    size_t statement_table = 0;
    while (statement_table < table.statements.size() &&
           table.statements[statement_table].code == statement_table) {
      ++statement_table;
    }
    if (statement_table < table.statements.size() &&
        table.statements[statement_table].code < kFirstUntokenedCode) {
      return fail(table.statements[statement_table].line,
                  "the statement codes below 1000 must run from 0 without a gap");
    }
    for (size_t i = 0; i < table.set_options.size(); ++i) {
      if (table.set_options[i].code != i + 1) {
        return fail(table.set_options[i].line, "the SET sub-codes must run from 1 without a gap");
      }
    }
    if (!find_domains(table.statements)) return false;
    *header = write(table, statement_table);
    return true;
  }

 private:
  bool fail(int line, const std::string& message) {
    *error_ = where(file_, line) + message;
    return false;
  }

  // Each domain type's opener and closer: the first statement with a token (by code)
  // that opens it, and the first that closes it and opens nothing; a domain that
  // something opens must have a closer. The end-of-run list
  // names a domain after the domains its opener closes and itself (ELSE: IF/ELSE).
  bool find_domains(const std::vector<Row>& rows) {
    for (unsigned type = 0; type < std::size(kDomainNames); ++type) {
      const Row* opener = nullptr;
      const Row* closer = nullptr;
      for (const Row& row : rows) {
        if (row.code >= kFirstUntokenedCode) break;
        Role role;
        (void)parse_role(row.role, &role);
        if (opener == nullptr && role.opens == type) opener = &row;
        if (closer == nullptr && (role.closes & (1u << type)) != 0 && !role.opens) closer = &row;
      }
      if (opener == nullptr) {  // never opened (a small test grammar)
        domains_.push_back(Domain{kDomainNames[type], nullptr, nullptr});
        continue;
      }
      if (closer == nullptr) {
        return fail(rows.empty() ? 1 : rows.back().line,
                    std::string("the ") + kDomainNames[type] + " domain has no closer");
      }
      Role opened_by;
      (void)parse_role(opener->role, &opened_by);
      std::string listed = domain_comment(opened_by.closes);
      std::replace(listed.begin(), listed.end(), ' ', '/');
      listed += (listed.empty() ? "" : "/") + std::string(kDomainNames[type]);
      domains_.push_back(Domain{listed, opener, closer});
    }
    return true;
  }

  // One line for each code of the grammar, with its keyword; derived values or a
  // comment above.
  bool check(std::vector<Row>& rows, const std::vector<GrammarEntry>& entries, const char* what,
             bool set_option) {
    std::map<unsigned long, const Row*> seen;
    std::map<std::string, const Row*> names;
    for (Row& row : rows) {
      if (seen.count(row.code)) {
        return fail(row.line, std::string(what) + " " + std::to_string(row.code) +
                                  " has a line already (line " +
                                  std::to_string(seen[row.code]->line) + ")");
      }
      if (names.count(row.name)) return fail(row.line, "the name " + row.name + " is taken");
      seen[row.code] = &row;
      names[row.name] = &row;
      Role role;
      if (!parse_role(row.role, &role) || (set_option && row.role != "-")) {
        return fail(row.line, "bad role '" + row.role + "'");
      }
    }
    std::map<unsigned long, const GrammarEntry*> grammar_codes;
    for (const GrammarEntry& entry : entries) {
      grammar_codes.emplace(entry.code, &entry);
      const auto row = seen.find(entry.code);
      if (row == seen.end()) {
        return fail(static_cast<int>(rows.empty() ? 1 : rows.back().line),
                    std::string(what) + " " + std::to_string(entry.code) + " (" +
                        (entry.keyword.empty() ? "no keyword" : entry.keyword) +
                        ", script.gram line " + std::to_string(entry.line) + ") has no line");
      }
      if (row->second->keyword != entry.keyword) {
        return fail(row->second->line, "the grammar gives " + std::string(what) + " " +
                                           std::to_string(entry.code) + " the keyword '" +
                                           entry.keyword + "'");
      }
    }
    for (Row& row : rows) {
      const auto entry = grammar_codes.find(row.code);
      if (entry == grammar_codes.end()) {
        return fail(row.line,
                    "the grammar has no " + std::string(what) + " " + std::to_string(row.code));
      }
      if (!spelled(row, *entry->second)) {
        return fail(row.line, row.name + ": the spelling '" + row.spelling +
                                  "' must be the keyword in upper case letters, digits or _, "
                                  "longer only where the grammar skips the rest of the word");
      }
      if (!row.explained && !derived(row, *entry->second, set_option)) {
        return fail(row.line, row.name +
                                  ": words or replaced differ from what the keyword gives; "
                                  "say why in a comment above the line");
      }
      skips_rest_[set_option][row.code] = entry->second->skips_rest;
    }
    return true;
  }

  // A spelling starts with its keyword and, where the grammar skips nothing after the
  // keyword, is the keyword; "-" exactly where there is no keyword.
  static bool spelled(const Row& row, const GrammarEntry& entry) {
    if (row.keyword.empty() || row.spelling.empty()) return row.keyword == row.spelling;
    for (const char ch : row.spelling) {
      if (!std::isupper(static_cast<unsigned char>(ch)) &&
          !std::isdigit(static_cast<unsigned char>(ch)) && ch != '_') {
        return false;
      }
    }
    if (row.spelling.rfind(row.keyword, 0) != 0) return false;
    return entry.skips_rest || row.spelling == row.keyword;
  }

  // The values the keyword gives (see the notes at the top of the catalogue).
  static bool derived(const Row& row, const GrammarEntry& entry, bool set_option) {
    const unsigned long letters = std::min<size_t>(row.keyword.size(), 4);
    if (set_option) return row.replaced == kSetKeyword.size() + letters + 1;
    if (row.keyword.empty() || row.code >= kFirstUntokenedCode) {
      return row.words == 0 && row.replaced == 0;
    }
    return row.words == (entry.skips_rest ? 1u : 0u) && row.replaced == letters + 1;
  }

  std::string write(const Table& table, size_t statement_table) {
    std::ostringstream out;
    out << "// Generated by stmtcat from statements.tab and script.gram. Do not edit.\n"
           "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n\n"
           "#include \"grammar/statement_facts.h\"\n\n"
           "// Statement head codes.\nenum StatementCode : uint16_t {\n";
    for (const Row& row : table.statements) {
      out << "  " << row.name << " = " << row.code << ",\n";
    }
    out << "};\n\n// SET option sub-codes.\nenum SetOption : uint16_t {\n";
    for (const Row& row : table.set_options) {
      out << "  " << row.name << " = " << row.code << ",\n";
    }
    out << "};\n\n"
        << "// Codes 0 to " << statement_table - 1
        << " stand at their own index; the rest follow in order of code.\n"
        << "inline constexpr size_t kStatementTableSize = " << statement_table << ";\n"
        << "// Sub-codes 1 to " << table.set_options.size() << " stand at index sub-code - 1.\n"
        << "inline constexpr size_t kSetTableSize = " << table.set_options.size() + 1 << ";\n\n"
        << "inline constexpr StatementFacts kStatementCatalogue[] = {\n";
    for (const Row& row : table.statements) {
      Role role;
      (void)parse_role(row.role, &role);
      out << "    {.code = " << row.code << ", .name = " << quoted(row.name)
          << ", .keyword = " << quoted(row.keyword) << ", .spelling = " << quoted(row.spelling)
          << ", .skips_rest = " << (skips_rest_[false][row.code] ? "true" : "false")
          << ", .words = " << row.words << ", .replaced = " << row.replaced << ",\n"
          << "     .domain = {.closes = " << hex_byte(role.closes)
          << ", .inside = " << hex_byte(role.inside)
          << ", .opens = " << (role.opens ? "true" : "false")
          << ", .opened = DomainType::" << kDomainNames[role.opens.value_or(0)] << "},";
      if (role.closes | role.inside) {
        out << "  // " << (role.closes ? "closes " : "inside ")
            << domain_comment(role.closes | role.inside);
      }
      out << "\n     .jumps = " << (role.jumps ? "true" : "false")
          << ", .ends_flow = " << (role.ends ? "true" : "false")
          << ",\n     .operands = " << quoted(row.operands == "-" ? "" : row.operands)
          << ",\n     .description = " << quoted(row.description) << "},\n";
    }
    out << "};\n\n// Each domain type, in the order of DomainType.\n"
           "inline constexpr DomainFacts kDomainCatalogue[] = {\n";
    for (size_t type = 0; type < domains_.size(); ++type) {
      const Domain& domain = domains_[type];
      out << "    {.type = DomainType::" << kDomainNames[type]
          << ", .name = " << quoted(kDomainNames[type]) << ", .listed = " << quoted(domain.listed)
          << ", .opener = " << (domain.opener ? domain.opener->name : "0")
          << ", .closer = " << (domain.closer ? domain.closer->name : "0")
          << ", .closer_spelling = " << quoted(domain.closer ? domain.closer->spelling : "")
          << "},\n";
    }
    out << "};\n\ninline constexpr SetOptionFacts kSetOptionCatalogue[] = {\n";
    for (const Row& row : table.set_options) {
      out << "    {.sub_code = " << row.code << ", .name = " << quoted(row.name)
          << ", .keyword = " << quoted(row.keyword) << ", .spelling = " << quoted(row.spelling)
          << ", .skips_rest = " << (skips_rest_[true][row.code] ? "true" : "false")
          << ", .words = " << row.words << ", .replaced = " << row.replaced
          << ",\n     .operands = " << quoted(row.operands == "-" ? "" : row.operands)
          << ",\n     .description = " << quoted(row.description) << "},\n";
    }
    out << "};\n";
    return out.str();
  }

  std::string_view file_;
  const GrammarStatements& grammar_;
  std::string* error_;
  std::map<unsigned long, bool> skips_rest_[2];  // [set option][code]
  struct Domain {
    std::string listed;
    const Row* opener;
    const Row* closer;
  };
  std::vector<Domain> domains_;  // by DomainType
};

}  // namespace

bool scan_grammar(std::string_view source, std::string_view file_name, GrammarStatements* found,
                  std::string* error) {
  GrammarSource grammar;
  if (const auto failure = read_grammar_source(source, &grammar)) {
    *error = where(file_name, failure->line) + failure->message;
    return false;
  }
  std::map<unsigned long, int> statement_lines;
  std::map<unsigned long, int> option_lines;
  auto add = [&](std::vector<GrammarEntry>* entries, std::map<unsigned long, int>* lines,
                 GrammarEntry entry) {
    const auto [it, fresh] = lines->emplace(entry.code, entry.line);
    if (!fresh) {
      *error = where(file_name, entry.line) + "code " + std::to_string(entry.code) +
               " is given on line " + std::to_string(it->second) + " already";
      return false;
    }
    entries->push_back(std::move(entry));
    return true;
  };
  // Every head of the alternative, with the keyword given.
  auto add_heads = [&](const SourceAlternative& a, const std::string& keyword) {
    std::vector<std::pair<uint16_t, int>> codes;
    head_codes(a.elements, &codes);
    for (const auto& [code, line] : codes) {
      if (!add(&found->statements, &statement_lines, {line, keyword, code, false})) return false;
    }
    return true;
  };
  for (const SourceNode& node : grammar.nodes) {
    for (const SourceAlternative& a : node.alternatives) {
      if (node.name == "set-option") {
        // An option's alternative, or a group of them.
        std::vector<const SourceAlternative*> options{&a};
        if (!a.elements.empty() && a.elements[0].kind == SourceElement::Kind::kGroup) {
          for (const SourceAlternative& inner : a.elements[0].alternatives)
            options.push_back(&inner);
        }
        for (const SourceAlternative* option : options) {
          const auto keyword = leading_keyword(*option);
          if (keyword && keyword->value &&
              !add(&found->set_options, &option_lines,
                   {keyword->line, keyword->keyword, static_cast<uint16_t>(*keyword->value),
                    keyword->tilde})) {
            return false;
          }
        }
        continue;
      }
      const auto keyword = statement_node(node.name) ? leading_keyword(a) : std::nullopt;
      if (keyword && keyword->value) {
        if (!add(&found->statements, &statement_lines,
                 {keyword->line, keyword->keyword, static_cast<uint16_t>(*keyword->value),
                  keyword->tilde})) {
          return false;
        }
      } else if (!add_heads(a, keyword ? keyword->keyword : "")) {
        return false;
      }
    }
  }
  if (found->statements.empty() || found->set_options.empty()) {
    const int last = grammar.nodes.empty() ? 1 : grammar.nodes.back().line;
    *error = where(file_name, last) + "no statements or no SET options found";
    return false;
  }
  return true;
}

bool generate_catalogue(std::string_view table_text, std::string_view table_name,
                        const GrammarStatements& grammar, std::string* header, std::string* error) {
  Table table;
  CatalogueReader reader(table_name, error);
  if (!reader.read(table_text, &table)) return false;
  Generator generator(table_name, grammar, error);
  return generator.run(table, header);
}
