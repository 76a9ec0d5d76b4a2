// gramcc: compiles a generated grammar table into the C++ of a parser that parses
// exactly as the engine's interpreter does.
//   gramcc TABLE.inc ENTRY -o OUT.inc [SOURCE]
// With the table's grammar source, each function is named after its rule (the source
// must assemble to the table).
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "generators/gramasm/assembler.h"
#include "generators/gramcc/gramcc.h"
#include "generators/source_files.h"

int main(int argc, char** argv) {
  if ((argc != 5 && argc != 6) || std::string(argv[3]) != "-o") {
    std::cerr << "usage: gramcc TABLE.inc ENTRY -o OUT.inc [SOURCE]\n";
    return 2;
  }
  const std::string path = argv[1];
  std::string text;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!read_source_file(path, &text)) {
    std::cerr << "gramcc: cannot read " << path << "\n";
    return 1;
  }
  if (!parse_inc(text, &bytes, &error)) {
    std::cerr << source_name(path) << ":" << error << "\n";
    return 1;
  }
  std::vector<RuleText> rules;
  if (argc == 6) {
    const std::string source_path = argv[5];
    std::string source;
    if (!read_source_file(source_path, &source)) {
      std::cerr << "gramcc: cannot read " << source_path << "\n";
      return 1;
    }
    const Grammar g = assemble_grammar(source, &error, source_name(source_path));
    if (!g.ok) {
      std::cerr << error << "\n";
      return 1;
    }
    if (g.bytes != bytes) {
      std::cerr << "gramcc: " << source_name(source_path) << " is not the source of "
                << source_name(path) << "\n";
      return 1;
    }
    rules = rules_of(g, source);
  }
  std::string code;
  if (!compile_table(bytes, argv[2], source_name(path), &code, &error, rules)) {
    std::cerr << "gramcc: " << source_name(path) << ": " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[4], std::ios::binary);
  out << code;
  if (!out.flush()) {
    std::cerr << "gramcc: cannot write " << argv[4] << "\n";
    return 1;
  }
  return 0;
}
