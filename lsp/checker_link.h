// The findings of taviq-check on a document, as the language server publishes them.
#pragma once

#include <string_view>
#include <vector>

#include "lsp/finding.h"

namespace lsp {

// Checks the text as `taviq-check FILE` would and gives its findings: lines from
// 0, byte columns, each range the word at the finding's column.
[[nodiscard]] std::vector<Finding> check_with_taviq(std::string_view text,
                                                    checker::ParseCache& cache);

}  // namespace lsp
