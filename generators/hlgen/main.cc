// hlgen: writes the editor highlighting of scripts into a folder.
//   hlgen script.gram OUTPUT_FOLDER
// gives OUTPUT_FOLDER/syntax/taviq.vim, taviq.tmLanguage.json and
// language-configuration.json.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "generators/hlgen/hlgen.h"

namespace {

// The stream is closed before it is tested, so that a failure to flush the last buffered bytes
// counts as well as a failed open. Binary mode keeps the line ends as generated.
bool write_file(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
  out.close();
  if (!out) std::fprintf(stderr, "hlgen: %s could not be written\n", name.c_str());
  return static_cast<bool>(out);
}

}  // namespace

// Exits with 2 for wrong arguments, 1 when reading, generating or writing fails, and 0 once all
// three files are written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: hlgen script.gram OUTPUT_FOLDER\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream source;
  source << in.rdbuf();
  // A failed open shows here. An empty file does not; it fails in write_highlighting instead.
  if (!in) {
    std::fprintf(stderr, "hlgen: %s could not be read\n", argv[1]);
    return 1;
  }
  Highlighting h;
  if (const auto failure = write_highlighting(source.str(), &h)) {
    std::fprintf(stderr, "hlgen: %s\n", failure->c_str());
    return 1;
  }
  const std::string folder = argv[2];
  // The first failed write stops the rest, and files already written stay. The output folder and
  // its syntax subfolder must exist, since opening a stream creates no folders.
  const bool ok = write_file(folder + "/syntax/taviq.vim", h.vim_syntax) &&
                  write_file(folder + "/taviq.tmLanguage.json", h.textmate_grammar) &&
                  write_file(folder + "/language-configuration.json", h.language_configuration);
  return ok ? 0 : 1;
}
