// For the build-time generators: reading a source file whole, and the file name their
// messages give it.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The whole file; false when it cannot be read.
inline bool read_source_file(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// The name after the last '/', as messages name the file ("script.gram:12: ...").
inline std::string source_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
