// A finding of the checker on a document as the language server is given it, and the
// function that checks a document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/parse_cache.h"

namespace lsp {

// Zero-based line, byte columns in that line, and related places (the first
// definition of a duplicate label, the references of an undefined one).
struct Related {
  uint32_t line = 0;
  size_t begin = 0;
  size_t end = 0;
  std::string message;
};

struct Finding {
  uint32_t line = 0;
  size_t begin = 0;
  size_t end = 0;
  std::string severity;  // "error", "warning" or "note"
  std::string code;
  std::string message;
  std::vector<Related> related;
};

// Checks a whole document and gives its findings, parsing through the document's cache.
using CheckFunction =
    std::function<std::vector<Finding>(std::string_view text, checker::ParseCache& cache)>;

}  // namespace lsp
