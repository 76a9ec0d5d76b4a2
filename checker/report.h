// The output formats of taviq-check: the gcc form for people, editors and CI
// problem matchers, and one JSON or SARIF 2.1.0 document for the whole run.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "library/version.h"

namespace checker {

inline constexpr const char* kToolName = "taviq-check";
inline constexpr const char* kToolVersion = kProjectVersion;

// One file of the run: its name as given (or "<stdin>"), and either its findings or
// why it could not be read.
struct FileReport {
  std::string name;
  bool readable = true;
  std::string error;  // the reason it could not be read
  std::vector<uint8_t> source;
  CheckResult result;
};

struct GccStyle {
  bool show_source = false;  // the line and a caret below each finding
  bool colour = false;
};

// "FILE:LINE:COLUMN: SEVERITY: MESSAGE [CODE]" for each finding, each related place as
// a note line after it.
void write_gcc(std::ostream& out, const FileReport& file, const GccStyle& style);

// {"tool", "files": [{"file", "findings": [...]} or {"file", "error"}], "summary"}.
nlohmann::json json_report(std::span<const FileReport> files);

// A SARIF 2.1.0 log with one run: every code as a rule, every finding as a result.
nlohmann::json sarif_report(std::span<const FileReport> files);

// The document as text, bytes that are not UTF-8 replaced, and a line break.
std::string json_text(const nlohmann::json& document);

}  // namespace checker
