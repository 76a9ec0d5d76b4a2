// rulesasm FILE.rules -o OUT.inc   assembles the rule source into a C++ include
// rulesasm --dump FILE.rules        assembles it and prints the bytes read back as text

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "generators/rulesasm/rulesasm.h"
#include "generators/source_files.h"

namespace {

// Assembles a rule source in memory, then either prints the bytes read back or writes them as an
// include. Both modes assemble first, so --dump also reports errors in the source. The exit status
// is 2 for wrong arguments and 1 for any failure reported after that.
int usage() {
  std::cerr << "usage: rulesasm FILE.rules -o OUT.inc\n       rulesasm --dump FILE.rules\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool dump = false;
  std::string input, output;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--dump") {
      dump = true;
    } else if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
      input = arg;
    } else {
      return usage();
    }
  }
  if (input.empty() || dump == !output.empty()) return usage();

  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << "rulesasm: cannot read " << input << "\n";
    return 1;
  }
  std::ostringstream source;
  source << in.rdbuf();
  const std::string name = source_name(input);
  RulesAssembly assembly;
  std::string error;
  if (!assemble_rules(source.str(), name, &assembly, &error)) {
    // The message already begins with the file name and line, so no program name is put before it.
    std::cerr << error << "\n";
    return 1;
  }
  if (dump) {
    std::string text;
    if (!dump_rules(assembly.bytes, assembly.layout, &text, &error)) {
      std::cerr << "rulesasm: " << error << "\n";
      return 1;
    }
    std::cout << text;
    return 0;
  }
  const std::string include = rules_include(assembly, name);
  // Written beside the target and renamed only when complete, so a failed write leaves an earlier
  // include as it was.
  const std::string temporary = output + ".tmp";
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << include;
    if (!out.flush()) {
      std::cerr << "rulesasm: cannot write " << temporary << "\n";
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::cerr << "rulesasm: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}
