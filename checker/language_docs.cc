// The language reference: the grammar source read node by node, its statements and
// SET options as tables with what the statement catalogue says of each, its operand
// forms as written, the block statements by their roles in the catalogue, the limits
// of the compiler and the checks from their constants, and the finding codes linked.
#include "checker/language_docs.h"

#include <cstdio>
#include <map>
#include <vector>

#include "checker/codes.h"
#include "checks/checks.h"
#include "compiler/state.h"
#include "grammar/statements.h"

namespace checker {

namespace {

struct Node {
  std::string comment;  // the comment lines right above it
  std::vector<std::string> lines;
};

struct Grammar {
  std::map<std::string, Node> nodes;
};

std::string trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// The line without a "#" comment (a "#" inside quotes is text); the comment apart.
std::string strip_comment(const std::string& line, std::string* comment) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && quoted) {
      ++i;
    } else if (line[i] == '"') {
      quoted = !quoted;
    } else if (line[i] == '#' && !quoted) {
      if (comment != nullptr) *comment = trim(line.substr(i + 1));
      return trim(line.substr(0, i));
    }
  }
  if (comment != nullptr) comment->clear();
  return trim(line);
}

Grammar read_grammar(std::string_view text) {
  Grammar grammar;
  std::string pending_comment;
  Node* current = nullptr;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::string stripped = trim(line);
    if (line.rfind("node ", 0) == 0) {
      const std::string name = trim(line.substr(5, line.find(':') - 5));
      current = &grammar.nodes[name];
      current->comment = pending_comment;
      pending_comment.clear();
    } else if (!line.empty() && line[0] == '#') {
      const std::string words = trim(line.substr(1));
      if (words.rfind("---", 0) == 0) {
        pending_comment.clear();
      } else {
        pending_comment += (pending_comment.empty() ? "" : " ") + words;
      }
      current = nullptr;
    } else if (stripped.empty()) {
      pending_comment.clear();
      current = nullptr;
    } else if (current != nullptr && (line[0] == ' ' || line[0] == '\t')) {
      current->lines.push_back(line);
    }
  }
  return grammar;
}

// A keyword alternative of a statement or an option: "KW"=code [~] operands.
struct Entry {
  std::string keyword;
  std::string codes;  // one code, or two for IF and ELSE
  bool longer = false;
  std::string operands;
  std::string note;
};

// How the grammar source writes the first word of a statement head's EMIT: "0x0105,".
const std::string& head_prefix() {
  static const std::string prefix = [] {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X,", static_cast<unsigned>(kStatementHead));
    return std::string(text);
  }();
  return prefix;
}

// Removes every EMIT(...) of the text and gives the codes of statement heads in it.
std::string without_emits(std::string text, std::string* codes) {
  for (size_t at; (at = text.find("EMIT(")) != std::string::npos;) {
    const size_t close = text.find(')', at);
    const std::string words = text.substr(at + 5, close - at - 5);
    if (words.rfind(head_prefix(), 0) == 0) {
      *codes += (codes->empty() ? "" : " or ") + trim(words.substr(head_prefix().size()));
    }
    size_t next = close + 1;
    while (next < text.size() && text[next] == ' ') ++next;
    text.erase(at, next - at);
  }
  return text;
}

bool parse_entry(const Grammar& grammar, std::string line, Entry* entry) {
  std::string note;
  line = strip_comment(line, &note);
  if (!line.empty() && line[0] == '|') line = trim(line.substr(1));
  if (line.empty()) return false;
  if (line[0] != '"') {
    // A statement written in a node of its own, shared with the conditions.
    const auto shared = grammar.nodes.find(line);
    if (shared == grammar.nodes.end() || shared->second.lines.empty()) return false;
    return parse_entry(grammar, shared->second.lines.front(), entry);
  }
  const size_t close = line.find('"', 1);
  if (close == std::string::npos) return false;
  *entry = Entry{};
  entry->keyword = line.substr(1, close - 1);
  entry->note = note;
  size_t at = close + 1;
  if (at < line.size() && line[at] == '=') {
    const size_t end = line.find_first_of(" ~", at);
    entry->codes = line.substr(at + 1, end - at - 1);
    at = end;
  }
  std::string rest = trim(at < line.size() ? line.substr(at) : "");
  if (!rest.empty() && rest[0] == '~') {
    entry->longer = true;
    rest = trim(rest.substr(1));
  }
  entry->operands = trim(without_emits(rest, &entry->codes));
  return !entry->codes.empty();
}

std::string cell(const std::string& text) {
  std::string escaped;
  for (char ch : text) escaped += ch == '|' ? std::string("\\|") : std::string(1, ch);
  return escaped;
}

std::string code_link(Code code) {
  const CodeInfo& info = code_info(code);
  std::string anchor = info.id;
  for (char& ch : anchor) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  return std::string("[") + info.id + "](taviq-check.md#" + anchor + "-" + info.name + ")";
}

void findings_line(std::ostream& out, std::initializer_list<Code> codes) {
  out << "What taviq-check reports here:\n\n";
  for (Code code : codes) out << "- " << code_link(code) << ": " << code_info(code).summary << "\n";
  out << "\n";
}

// The node as it is written: its name and its alternatives, one to a line.
bool write_rule(std::ostream& out, const Grammar& grammar, const std::string& name,
                std::string* error) {
  const auto node = grammar.nodes.find(name);
  if (node == grammar.nodes.end()) {
    *error = "script.gram has no node " + name;
    return false;
  }
  if (!node->second.comment.empty()) out << node->second.comment << "\n\n";
  out << "```\n" << name << ":\n";
  for (const std::string& line : node->second.lines) {
    std::string comment;
    const std::string rule = strip_comment(line, &comment);
    if (rule.empty()) continue;
    out << "    " << (rule[0] == '|' ? "" : "  ") << rule << "\n";
  }
  out << "```\n\n";
  return true;
}

bool write_rules(std::ostream& out, const Grammar& grammar,
                 std::initializer_list<const char*> names, std::string* error) {
  for (const char* name : names) {
    if (!write_rule(out, grammar, name, error)) return false;
  }
  return true;
}

enum class Table { kStatements, kSetOptions, kValues };

// What the catalogue says for users of each code of an entry ("54", or "1002 or 89"
// for IF): the operands and the description, joined.
void facts_of(Table table, const std::string& codes, std::string* operands,
              std::string* description) {
  size_t at = 0;
  while (at < codes.size()) {
    const size_t end = codes.find(" or ", at);
    const uint16_t code = static_cast<uint16_t>(
        std::stoul(codes.substr(at, end == std::string::npos ? end : end - at)));
    at = end == std::string::npos ? codes.size() : end + 4;
    const char* more_operands = nullptr;
    const char* more_description = nullptr;
    if (table == Table::kStatements) {
      if (const StatementFacts* facts = statement_facts(code)) {
        more_operands = facts->operands;
        more_description = facts->description;
      }
    } else if (table == Table::kSetOptions) {
      if (const SetOptionFacts* facts = set_option_facts(code)) {
        more_operands = facts->operands;
        more_description = facts->description;
      }
    }
    if (more_description == nullptr) continue;
    const std::string written = more_operands == nullptr ? "" : more_operands;
    const std::string shown_operands = written.empty() || written == "-" ? "(nothing)" : written;
    *operands += (operands->empty() ? "" : "; or ") + shown_operands;
    *description += (description->empty() ? "" : " Or: ") + std::string(more_description);
  }
}

// A table of the keyword alternatives of the nodes, with the catalogue's operands and
// description for statements and SET options; gives how many rows it wrote.
size_t write_entries(std::ostream& out, const Grammar& grammar,
                     std::initializer_list<std::string> names, Table table) {
  const char* code_title = table == Table::kStatements   ? "Code"
                           : table == Table::kSetOptions ? "Sub-code"
                                                         : "Value";
  const bool described = table != Table::kValues;
  out << "| Keyword | " << code_title << (described ? " | Operands | What it does" : "")
      << " | Form |\n|---|---|" << (described ? "---|---|" : "") << "---|\n";
  size_t rows = 0;
  for (const std::string& name : names) {
    const auto node = grammar.nodes.find(name);
    if (node == grammar.nodes.end()) continue;
    for (const std::string& line : node->second.lines) {
      Entry entry;
      if (!parse_entry(grammar, line, &entry)) continue;
      ++rows;
      out << "| `" << entry.keyword << (entry.longer ? "~" : "") << "` | " << entry.codes << " | ";
      if (described) {
        std::string operands;
        std::string description;
        facts_of(table, entry.codes, &operands, &description);
        out << cell(operands) << " | " << cell(description) << " | ";
      }
      out << (entry.operands.empty() ? std::string("(nothing)") : "`" + cell(entry.operands) + "`");
      if (!entry.note.empty()) out << " " << cell(entry.note);
      out << " |\n";
    }
  }
  out << "\n";
  return rows;
}

const char* domain_name(DomainType type) {
  static constexpr const char* kNames[] = {"IF", "ELSE", "DO", "WHILE", "FOR", "SWITCH", "CASE"};
  return kNames[static_cast<uint8_t>(type) % std::size(kNames)];
}

std::string domain_list(uint8_t bits) {
  std::string list;
  for (uint8_t type = 0; type < 7; ++type) {
    if ((bits & domain_bit(static_cast<DomainType>(type))) == 0) continue;
    list += (list.empty() ? "" : ", ") + std::string(domain_name(static_cast<DomainType>(type)));
  }
  return list.empty() ? "" : list;
}

std::string keyword_shown(const StatementFacts& facts) {
  return facts.keyword[0] == 0 ? std::string(facts.name) : std::string(facts.keyword);
}

// The block statements by their roles in the catalogue, and the statements that name
// a label or end the flow.
void write_block_statements(std::ostream& out) {
  out << "| Statement | Code | Closes the innermost | Needs the innermost | Opens |\n"
         "|---|---|---|---|---|\n";
  std::string jumps;
  std::string ends;
  for (const StatementFacts& facts : kStatementCatalogue) {
    const DomainRole& role = facts.domain;
    if (role.closes != 0 || role.inside != 0 || role.opens) {
      out << "| `" << keyword_shown(facts) << "` | " << facts.code << " | "
          << domain_list(role.closes) << " | " << domain_list(role.inside) << " | "
          << (role.opens ? domain_name(role.opened) : "") << " |\n";
    }
    if (facts.jumps) jumps += (jumps.empty() ? "`" : ", `") + keyword_shown(facts) + "`";
    if (facts.ends_flow) ends += (ends.empty() ? "`" : ", `") + keyword_shown(facts) + "`";
  }
  out << "\nA closer whose innermost domain is of another type closes nothing; one with no\n"
         "domain open is reported too. Statements that name a label: "
      << jumps
      << ".\nStatements that end the flow (outside every domain, what follows them needs a\n"
         "label): "
      << ends << ".\n\n";
}

// The lines that are not keyword statements, as the catalogue describes them.
void write_other_lines(std::ostream& out) {
  out << "| Code | Written | What it is |\n|---|---|---|\n";
  for (const StatementFacts& facts : kStatementCatalogue) {
    if (facts.keyword[0] != 0) continue;
    out << "| " << facts.code << " | "
        << cell(std::string(facts.operands) == "-" ? "" : facts.operands) << " | "
        << cell(facts.description) << " |\n";
  }
  out << "\n";
}

constexpr const char* kIntroduction =
    "<!-- Generated by checker_docs from grammar/script.gram and the limits of the compiler "
    "and the checks. Do not edit; rebuild the target update_docs. -->\n"
    "# The script language\n\n"
    "A script is a text of lines, one statement, label or comment to a line. `taviq`\n"
    "parses every line against its grammar table, which is assembled from\n"
    "`grammar/script.gram`; this reference is written from the same source, so the forms\n"
    "below are exactly the ones the compiler accepts.\n\n"
    "## How to read the forms\n\n"
    "A form lists its alternatives, tried in order: the first that matches wins, with\n"
    "no longest-match rule. `\"KW\"` is a keyword: blanks before it are skipped, letters\n"
    "match in either case, and it also matches the start of a longer word; `\"KW\"=v` is\n"
    "the same keyword with the value it stands for. `~` after a keyword accepts any\n"
    "longer spelling (letters, digits, `^` and `_`), so `ACCE~` is written `ACCEPT` as\n"
    "well. `( a | b )` groups, `[ a ]` is optional, `{ a }m..n` repeats `a` from m to n\n"
    "times; a name is another form. `NUMBER` is a number (blanks and signs skipped,\n"
    "decimal, or hexadecimal after `0x`); `TEXT` is text up to a double quote, in which\n"
    "a backquote takes the next character literally; `NAME_ACTION` is a word of\n"
    "letters, digits, `^` and `_`. `line-end` is the end of the line or a `;`, after\n"
    "which the rest of the line is a comment. `GFAIL` rejects the line at once.\n\n";

}  // namespace

bool write_language_docs(std::ostream& out, std::string_view gram_text, std::string* error) {
  const Grammar grammar = read_grammar(gram_text);
  out << kIntroduction;

  out << "## Lines\n\n"
         "Lines end at CR (taviq ignores LF; `taviq-check` also ends a line at a lone LF).\n"
         "A tab is expanded to the next multiple of 8 columns, a line holds at most "
      << kLineChars
      << " characters\n"
         "(the rest of a longer line is read as a line of its own), and a Ctrl-Z ends the\n"
         "text. A line that is empty, holds only blanks, or starts with `*`, `;` or a form\n"
         "feed is a comment; stripping removes comments.\n\n";
  write_other_lines(out);
  if (!write_rules(out, grammar,
                   {"line", "line-end", "statement", "num-assignment", "str-assignment"}, error)) {
    return false;
  }
  findings_line(out, {Code::TQ101, Code::TQ502, Code::TQ501});

  out << "## Variables\n\n"
         "| Kind | Written | Numbers |\n|---|---|---|\n"
         "| numeric | `N` and its number | N0 to N"
      << kNumericVars - 1 << " |\n| string | `S` and its number | S0 to S" << kStringVars - 1
      << " |\n| dynamic string | `V` and its number | V0 to V" << kDynamicVars - 1
      << " |\n\n"
         "The grammar takes any number after the letter (with blanks before it, or in\n"
         "hexadecimal); a number outside its bank is a syntax error when the line is checked.\n\n";
  if (!write_rules(out, grammar, {"num-var", "str-var", "substring", "string-literal"}, error)) {
    return false;
  }
  findings_line(out, {Code::TQ401});

  out << "## Expressions\n\n";
  if (!write_rules(
          out, grammar,
          {"num-expr", "operand", "paren-expr", "sign", "operator", "str-expr", "str-operand"},
          error)) {
    return false;
  }

  out << "## Conditions\n\n";
  if (!write_rules(out, grammar,
                   {"condition", "paren-condition", "simple-condition", "logic-op", "comparison",
                    "relation", "status-word", "test"},
                   error)) {
    return false;
  }

  out << "## Labels\n\n"
         "A label line is the label's name and a colon. Its first "
      << kLabelNameChars
      << " label characters are\n"
         "its name (blanks between them are dropped, letters count in upper case); further\n"
         "letters, digits, `^` and `_` are skipped. A jump names a label with `label-ref`:\n"
         "a target that reads as an expression (N5, S2, a number, a quoted string) is\n"
         "computed and not checked. At most "
      << kLabelCapacity << " names are kept; names beyond are not checked.\n\n";
  if (!write_rules(out, grammar, {"label-char", "label-ref"}, error)) return false;
  findings_line(out, {Code::TQ201, Code::TQ202, Code::TQ203, Code::TQ204, Code::TQ205});

  out << "## Block statements\n\n"
         "A block statement opens a domain that its closer ends; ELSE ends an IF domain and\n"
         "opens an ELSE domain, CASE and DEFAULT open a CASE domain inside a SWITCH. An IF\n"
         "or ELSE with a statement on the same line opens nothing. More than "
      << kDomainNestingLimit << " open domains\nare warned about; at most " << kDomainCapacity
      << " are recorded.\n\n"
         "What each block statement does to the open domains:\n\n";
  write_block_statements(out);
  findings_line(out, {Code::TQ301, Code::TQ302, Code::TQ303, Code::TQ304, Code::TQ205});

  out << "## Statements\n\n"
         "A statement starts with its keyword; the statements of a first letter are tried in\n"
         "the order listed. The code is the statement code of the token vector (IF and ELSE\n"
         "have two: with a statement on the same line, and alone).\n\n";
  const size_t statements = write_entries(
      out, grammar, {"statements-A", "statements-B", "statements-C", "statements-D", "statements-E",
                     "statements-F", "statements-G", "statements-H", "statements-I", "statements-K",
                     "statements-L", "statements-M", "statements-O", "statements-P", "statements-Q",
                     "statements-R", "statements-S", "statements-T", "statements-U", "statements-V",
                     "statements-W"},
      Table::kStatements);
  if (statements != kKeywordStatements) {
    *error = "script.gram gives " + std::to_string(statements) + " statements, the catalogue " +
             std::to_string(kKeywordStatements);
    return false;
  }
  findings_line(out, {Code::TQ101});

  out << "## SET options\n\n"
         "`SET` is followed by one option, tried in the order listed; the sub-code follows\n"
         "the statement code in the token vector. An option with the operands `GFAIL` is\n"
         "recognised and rejected.\n\n";
  const size_t options = write_entries(out, grammar, {"set-option"}, Table::kSetOptions);
  if (options != kSetOptions) {
    *error = "script.gram gives " + std::to_string(options) + " SET options, the catalogue " +
             std::to_string(kSetOptions);
    return false;
  }
  findings_line(out, {Code::TQ102});
  for (const char* name : {"ascii-option", "kermit-option", "zmodem-option"}) {
    out << "### " << name << "\n\n";
    (void)write_entries(out, grammar, {name}, Table::kValues);
  }

  out << "## Operand forms\n\n";
  if (!write_rules(out, grammar,
                   {"sep",          "paren-arg",     "position", "position-colour", "box",
                    "box-colour",   "colour",        "colour-a", "colour-b",        "colours-0-7",
                    "colours-8-15", "colours-16-19", "on-off",   "on-off-or-str",   "emulation",
                    "protocol",     "baud-rate",     "port",     "file-modes",      "expr-list",
                    "var-list",     "percent-code",  "mask-name"},
                   error)) {
    return false;
  }

  out << "## Capacity limits\n\n"
         "| What | Limit |\n|---|---|\n"
         "| characters of a line | "
      << kLineChars
      << " (the rest is a line of its own) |\n"
         "| token vector of a statement | "
      << kTvectCapacity
      << " bytes |\n"
         "| characters of a string literal | 255 (the rest is read as what follows) |\n"
         "| significant characters of a label | "
      << kLabelNameChars << " |\n| labels kept | " << kLabelCapacity
      << " |\n| open domains before a warning | " << kDomainNestingLimit
      << " |\n| open domains recorded | " << kDomainCapacity
      << " |\n"
         "| items of an expression or variable list | 100 |\n"
         "| variables | N0-N"
      << kNumericVars - 1 << ", S0-S" << kStringVars - 1 << ", V0-V" << kDynamicVars - 1 << " |\n";
  findings_line(out << "\n", {Code::TQ103, Code::TQ104, Code::TQ303});
  return true;
}

}  // namespace checker
