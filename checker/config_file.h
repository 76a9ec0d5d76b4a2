// taviq-check's configuration file, ".taviq-check", found in the script's folder or
// the nearest folder above it: "exclude = TQ201, TQ205" and "severity = warning", one
// key a line, "#" comments. An option given on the command line wins over the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "checker/codes.h"

namespace checker {

inline constexpr const char* kConfigName = ".taviq-check";

// The codes of a list split by commas (blanks around them allowed) as a mask, bit i
// for code i; none, with the first word that is no code in *unknown, when one is not.
[[nodiscard]] std::optional<uint32_t> parse_code_list(std::string_view list, std::string* unknown);

struct Config {
  std::optional<uint32_t> excluded;  // a mask of codes
  std::optional<Severity> severity;
};

// The file's settings, or false with "LINE: what is wrong" in *error for an unknown
// key, code or severity and a line that is no "key = value".
[[nodiscard]] bool parse_config(std::string_view text, Config* config, std::string* error);

// The path of the configuration file nearest to the folder (the folder itself, then
// each folder above it to the root), or "" when there is none.
[[nodiscard]] std::string find_config(const std::string& folder);

}  // namespace checker
