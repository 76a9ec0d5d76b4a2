// The indent an .editorconfig asks for a file, read through the distribution's
// EditorConfig library: taviq-fmt's and the language server's one lookup.
#pragma once

#include <string>

namespace formatter {

// The indent_size that applies to the file (0 to kMaxIndent), or -1 where none does,
// the value is no such number, or the name is "-" or cannot be resolved.
[[nodiscard]] int editorconfig_indent(const std::string& name);

}  // namespace formatter
