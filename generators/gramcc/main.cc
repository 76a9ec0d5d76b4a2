// gramcc: compiles a generated grammar table into the C++ of a parser that parses
// exactly as the engine's interpreter does.
//   gramcc TABLE.inc ENTRY -o OUT.inc
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "generators/gramasm/assembler.h"
#include "generators/gramcc/gramcc.h"
#include "generators/source_files.h"

int main(int argc, char** argv) {
  if (argc != 5 || std::string(argv[3]) != "-o") {
    std::cerr << "usage: gramcc TABLE.inc ENTRY -o OUT.inc\n";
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
  std::string code;
  if (!compile_table(bytes, argv[2], source_name(path), &code, &error)) {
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
