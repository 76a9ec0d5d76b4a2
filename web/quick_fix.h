// The quick fix the playground offers for a finding: an edit of whole lines, read from
// the finding's code and the values its message was filled with, offered only when the
// lines it writes parse. Findings with no sure edit get none.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checker/checker.h"

namespace web {

// Replaces `count` lines from line `first` (1-based) with `lines`; a count of 0 inserts
// them before `first`, which may be one past the last line.
struct QuickFix {
  std::string title;
  uint32_t first = 0;
  uint32_t count = 0;
  std::vector<std::string> lines;
};

// The value a {placeholder} of the message form took in `message`, or none when the
// message does not have the form's shape.
std::optional<std::string> placeholder_value(std::string_view form, std::string_view message,
                                             std::string_view name);

// The fix for one finding of `result`, a check of `source`.
std::optional<QuickFix> quick_fix(std::span<const uint8_t> source,
                                  const checker::CheckResult& result,
                                  const checker::Finding& finding);

}  // namespace web
