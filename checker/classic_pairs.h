// Test code only: taviq's findings and taviq-check's, each as (line, text) pairs in
// taviq's terms, so that a test can ask whether both found the same. Shared by the
// differential test and the checker's fuzz target.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "checker/checker.h"

namespace classic_pairs {

using Pair = std::pair<uint32_t, std::string>;  // taviq's line number (0: none) and text

inline bool starts_with(const std::string& text, const std::string& head) {
  return text.compare(0, head.size(), head) == 0;
}

// The reports of a taviq console: each "Line xxxxx: " message (its echo, the line
// after it, is skipped), and the end-of-run label and domain listings; sorted.
inline std::vector<Pair> console_pairs(const std::string& console) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < console.size();) {
    const size_t end = console.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(console.substr(start, end - start));
    start = end + 2;
  }
  std::vector<Pair> found;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (starts_with(line, "Line ") && line.size() > 12 && line.compare(10, 2, ": ") == 0) {
      found.emplace_back(std::stoul(line.substr(5, 5)), line.substr(12));
      ++i;
    } else if (starts_with(line, "WARNING: Undefined label: ") ||
               starts_with(line, "WARNING: Incomplete ")) {
      found.emplace_back(0, line);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The findings that stand for one of taviq's; an undefined label is reported at each
// jump to it and listed once by taviq. Sorted.
inline std::vector<Pair> checker_pairs(const checker::CheckResult& result) {
  std::vector<Pair> found;
  std::set<std::string> undefined;
  for (const checker::Finding& finding : result.findings) {
    if (finding.classic.empty()) continue;
    if (finding.code == checker::Code::TQ201 && !undefined.insert(finding.classic).second) continue;
    found.emplace_back(finding.classic_line, finding.classic);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// True when an LF stands alone: there taviq and the checker read different lines.
inline bool has_lone_lf(const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != '\n') continue;
    const bool cr_before = i > 0 && bytes[i - 1] == '\r';
    const bool cr_after = i + 1 < size && bytes[i + 1] == '\r';
    if (!cr_before && !cr_after) return true;
  }
  return false;
}

}  // namespace classic_pairs
