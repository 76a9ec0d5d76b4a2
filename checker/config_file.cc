// The configuration file holds only codes and a severity: it changes what is
// reported, never what is run or read.
#include "checker/config_file.h"

#include <sys/stat.h>

namespace checker {

namespace {

// A CR is cut at the end only, which lets files with CR LF line ends parse. The result still
// points into the caller's text.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

bool is_file(const std::string& path) {
  struct stat facts {};
  // A folder or device with the right name is not taken for a configuration file.
  return stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

}  // namespace

std::optional<uint32_t> parse_code_list(std::string_view list, std::string* unknown) {
  uint32_t mask = 0;
  for (;;) {
    const size_t comma = list.find(',');
    const std::string_view word = trimmed(list.substr(0, comma));
    const std::optional<Code> code = parse_code(word);
    // An empty word is no code either, so "TQ101," fails with *unknown empty.
    if (!code) {
      *unknown = std::string(word);
      return std::nullopt;
    }
    // The value of the code is its bit, so values must stay below 32.
    mask |= 1u << static_cast<uint32_t>(*code);
    if (comma == std::string_view::npos) return mask;
    list.remove_prefix(comma + 1);
  }
}

// Stops at the first bad line. Settings from the lines before it are already in *config by then.
bool parse_config(std::string_view text, Config* config, std::string* error) {
  for (size_t number = 1; !text.empty(); ++number) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline. Adding 1 to npos would give 0, remove nothing and loop
    // forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A # starts a comment anywhere in a line, even after a value. Lines left empty are skipped
    // but still counted.
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const std::string where = std::to_string(number) + ": ";
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      *error = where + "not a 'key = value' line";
      return false;
    }
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    if (key == "exclude") {
      std::string unknown;
      const std::optional<uint32_t> mask = parse_code_list(value, &unknown);
      if (!mask) {
        *error = where + "unknown code '" + unknown + "'";
        return false;
      }
      // A later exclude line replaces the earlier one; the two lists are not joined.
      config->excluded = *mask;
    } else if (key == "severity") {
      config->severity = parse_severity(value);
      if (!config->severity) {
        *error = where + "unknown severity '" + std::string(value) + "' (error, warning or note)";
        return false;
      }
    } else {
      *error = where + "unknown key '" + std::string(key) + "' (exclude or severity)";
      return false;
    }
  }
  return true;
}

std::string find_config(const std::string& folder) {
  // Never empty, because back() below needs a character.
  std::string here = folder.empty() ? "." : folder;
  for (;;) {
    const std::string path = (here.back() == '/' ? here : here + "/") + kConfigName;
    if (is_file(path)) return path;
    const size_t slash = here.find_last_of('/');
    // A relative path ends at its first part: "a/b" is searched in a/b and a, not above. An
    // absolute one ends after "/".
    if (slash == std::string::npos || here == "/") return "";
    // For "/a" the part before the slash is empty, so the root is named outright.
    here = slash == 0 ? "/" : here.substr(0, slash);
  }
}

}  // namespace checker
