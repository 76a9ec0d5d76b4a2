// stmtcat: checks the statement catalogue (grammar/statements.tab) against the grammar
// source (grammar/script.gram) and writes the facts as a C++ header of constexpr
// arrays (grammar/statement_facts.h gives their types). A build-time tool; the
// catalogue's notation is explained at its top.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A statement or SET option as the grammar source has it.
struct GrammarEntry {
  int line;
  std::string keyword;  // "" for a head without one (assignments, labels, comments)
  uint16_t code;
  bool skips_rest;
};

struct GrammarStatements {
  std::vector<GrammarEntry> statements;  // every statement head code the grammar emits
  std::vector<GrammarEntry> set_options;
};

// The statements of a grammar source, read from its tree (generators/grammar_source):
// in the nodes named statements-* and *-statement, each alternative that begins with
// "KW"=code is a statement, and one that begins with "KW" and no value gives the codes
// of its EMIT(0x0105, code) heads; every other EMIT(0x0105, code) is a head without a
// keyword. In the node set-option each alternative, or each alternative of the group
// that one begins with, that begins with "KW"=sub-code is an option. On failure gives
// false and a message "file:line: what is wrong".
[[nodiscard]] bool scan_grammar(std::string_view source, std::string_view file_name,
                                GrammarStatements* found, std::string* error);

// Reads the catalogue, checks it against the grammar's statements and writes the
// generated header. On failure gives false and one message "file:line: what is wrong".
[[nodiscard]] bool generate_catalogue(std::string_view table, std::string_view table_name,
                                      const GrammarStatements& grammar, std::string* header,
                                      std::string* error);
