// stmtcat: checks the statement catalogue against the grammar and writes its facts.
//   stmtcat statements.tab script.gram -o statement_catalogue.h
#include <fstream>
#include <iostream>
#include <string>

#include "generators/source_files.h"
#include "generators/stmtcat/stmtcat.h"

// Turns the statement table and the grammar into one header, stopping at the first failure. The
// grammar is scanned first because the table is checked against the codes found there. Exit status
// 2 means a wrong command line, 1 a failed read, check or write.
int main(int argc, char** argv) {
  if (argc != 5 || std::string(argv[3]) != "-o") {
    std::cerr << "usage: stmtcat statements.tab script.gram -o OUT.h\n";
    return 2;
  }
  std::string table, grammar;
  // Each pair carries a pointer, so the loop fills table and grammar themselves.
  for (const auto& [path, text] : {std::pair{argv[1], &table}, std::pair{argv[2], &grammar}}) {
    if (!read_source_file(path, text)) {
      std::cerr << "stmtcat: cannot read " << path << "\n";
      return 1;
    }
  }
  std::string error, header;
  GrammarStatements statements;
  if (!scan_grammar(grammar, source_name(argv[2]), &statements, &error) ||
      !generate_catalogue(table, source_name(argv[1]), statements, &header, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  // Opening truncates the file, so this waits until both steps succeed; a rejected table leaves
  // the earlier header intact.
  std::ofstream out(argv[4], std::ios::binary);
  out << header;
  if (!out) {
    std::cerr << "stmtcat: cannot write " << argv[4] << "\n";
    return 1;
  }
  return 0;
}
