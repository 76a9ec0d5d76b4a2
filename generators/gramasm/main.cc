// gramasm: assembles a grammar source into the generated table fragment, or reads a
// source or a generated fragment back as text.
//   gramasm SOURCE -o OUT.inc
//   gramasm --dump SOURCE_OR_INC
//   gramasm --offsets SOURCE
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "generators/gramasm/assembler.h"
#include "generators/source_files.h"

namespace {

// Returns 2 for main to pass on as the exit status, distinct from the 1 that read, assembly and
// write failures give.
int usage() {
  std::cerr << "usage: gramasm SOURCE -o OUT.inc\n"
               "       gramasm --dump SOURCE_OR_INC\n"
               "       gramasm --offsets SOURCE\n";
  return 2;
}

// The size test must come first, since the unsigned subtraction would wrap for a tail longer than
// s. For "a.inc" and ".inc" the comparison starts at 5 - 4 = 1.
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Assembles the source at `path`; prints the error and returns ok == false on failure.
Grammar assemble_file(const std::string& path) {
  std::string text;
  if (!read_source_file(path, &text)) {
    std::cerr << "gramasm: cannot read " << path << "\n";
    return Grammar{};
  }
  std::string error;
  Grammar g = assemble_grammar(text, &error, source_name(path));
  if (!g.ok) std::cerr << error << "\n";
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--dump") {
    const std::string path = argv[2];
    // The suffix alone decides how the file is read: a fragment is parsed straight to bytes,
    // anything else is assembled first, which also gives node names for the dump.
    if (ends_with(path, ".inc")) {
      std::string text;
      std::vector<uint8_t> bytes;
      std::string error;
      if (!read_source_file(path, &text)) {
        std::cerr << "gramasm: cannot read " << path << "\n";
        return 1;
      }
      if (!parse_inc(text, &bytes, &error)) {
        std::cerr << source_name(path) << ":" << error << "\n";
        return 1;
      }
      std::cout << dump_table(bytes);
      return 0;
    }
    const Grammar g = assemble_file(path);
    if (!g.ok) return 1;
    std::cout << dump_table(g.bytes, g.nodes);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--offsets") {
    const Grammar g = assemble_file(argv[2]);
    if (!g.ok) return 1;
    for (const auto& [name, at] : g.nodes) {
      char buf[16];
      // Pads to at least four hex digits, so offset 26 prints as 0x001A.
      std::snprintf(buf, sizeof buf, "0x%04X", at);
      std::cout << buf << " " << name << "\n";
    }
    return 0;
  }
  if (argc == 4 && std::string(argv[2]) == "-o") {
    const std::string source = argv[1];
    const std::string output = argv[3];
    const Grammar g = assemble_file(source);
    if (!g.ok) return 1;
    // The text goes to a sibling file first, so a failed write leaves an existing output as it
    // was.
    const std::string temporary = output + ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << format_inc(g.bytes, source_name(source));
      // Flushing here brings out errors still held in the buffer; a failed open also ends up in
      // this branch.
      if (!out.flush()) {
        std::cerr << "gramasm: cannot write " << temporary << "\n";
        return 1;
      }
    }
    // The block above has ended, so the stream is closed before the file is renamed.
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
      std::cerr << "gramasm: cannot write " << output << "\n";
      return 1;
    }
    return 0;
  }
  return usage();
}
