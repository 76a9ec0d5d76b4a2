// indent_size from the .editorconfig files that apply to a path.
#include "formatter/editorconfig_indent.h"

#include <editorconfig/editorconfig.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "formatter/line_format.h"

namespace formatter {

// Resolves the name to an absolute path, lets the library gather the settings that apply there,
// and scans them for a usable indent_size, with -1 standing until one is found.
int editorconfig_indent(const std::string& name) {
  char resolved[PATH_MAX];
  // editorconfig_parse takes only an absolute path, and realpath also fails for a file that does
  // not exist.
  if (name == "-" || realpath(name.c_str(), resolved) == nullptr) return -1;
  editorconfig_handle handle = editorconfig_handle_init();
  int indent = -1;
  if (handle != nullptr && editorconfig_parse(resolved, handle) == 0) {
    const int count = editorconfig_handle_get_name_value_count(handle);
    for (int i = 0; i < count; ++i) {
      const char* key = nullptr;
      const char* value = nullptr;
      editorconfig_handle_get_name_value(handle, i, &key, &value);
      if (key == nullptr || value == nullptr || std::strcmp(key, "indent_size") != 0) continue;
      char* end = nullptr;
      const long n = std::strtol(value, &end, 10);
      // The whole value must be a number: "4" passes, while "tab" and "4x" leave indent unchanged.
      if (end != value && *end == 0 && n >= 0 && n <= kMaxIndent) {
        indent = static_cast<int>(n);
      }
    }
  }
  // Reached after a failed parse too, so the handle is still released.
  if (handle != nullptr) editorconfig_handle_destroy(handle);
  return indent;
}

}  // namespace formatter
