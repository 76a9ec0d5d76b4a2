// lexgen DICTIONARY -o english.lex   turns the pronouncing dictionary into the lexicon file
// lexgen --dump english.lex          prints a lexicon file as text, one entry a line
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "generators/lexgen/lexgen.h"

namespace {

// Runs one of two jobs: writing a lexicon file from a dictionary, or printing such a file as text.
// main sorts out the arguments, reads the whole input into memory and hands it to lexgen's
// functions. The exit status is 2 for wrong arguments and 1 for a failed read, parse or write.
int usage() {
  std::cerr << "usage: lexgen DICTIONARY -o english.lex\n       lexgen --dump english.lex\n";
  return 2;
}

bool read_whole(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  *bytes = text.str();
  // An empty file sets the fail bit of text, not of in, and so still counts as read.
  return static_cast<bool>(in);
}

}  // namespace

int main(int argc, char** argv) {
  bool dump = false;
  std::string input, output;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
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
  // Exactly one of --dump and -o must be given: the two sides are equal when both or neither are.
  if (input.empty() || dump == !output.empty()) {
    return usage();
  }
  std::string bytes;
  if (!read_whole(input, &bytes)) {
    std::cerr << "lexgen: cannot read " << input << "\n";
    return 1;
  }
  std::string error;
  if (dump) {
    std::string text;
    if (!dump_lexicon(bytes, &text, &error)) {
      std::cerr << "lexgen: " << input << " " << error << "\n";
      return 1;
    }
    std::cout << text;
    return 0;
  }
  std::vector<LexiconEntry> entries;
  size_t skipped = 0;
  if (!read_dictionary(bytes, &entries, &skipped, &error)) {
    std::cerr << "lexgen: " << input << ": cannot read the entry " << error << "\n";
    return 1;
  }
  std::ofstream out(output, std::ios::binary);
  out << lexicon_bytes(entries);
  // Flushing first brings out errors in buffered writes; a failed open shows here too.
  if (!out.flush()) {
    std::cerr << "lexgen: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}
