// What the language server knows of one document beyond its findings: each line's
// statement, the label definitions and references, and the block structure, read
// from the same grammar table and engine as the checker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checker/parse_cache.h"
#include "grammar/table_format.h"
#include "lsp/text.h"

namespace lsp {

inline constexpr uint16_t kNoStatement = 0xFFFE;  // the line did not parse
inline constexpr uint16_t kCommentLine = kCommentCode;
inline constexpr uint16_t kLabelLine = 0;

// A label name where it is written: line, byte columns [begin, end) in the line as
// the document holds it, and the name as the checks compare it (upper case, at
// most 8 significant characters).
struct LabelSite {
  std::string name;
  uint32_t line = 0;
  size_t begin = 0;
  size_t end = 0;
};

// One line as the engine read it.
struct LineFacts {
  uint16_t code = kNoStatement;  // statement code, kCommentLine, kLabelLine or kNoStatement
  uint16_t sub_code = 0;         // the option of SET
  std::string label;             // defined (code 0) or referred to (a jump), else empty
};

// A control-structure block: the line that opens it, the line that closes it (or
// the document's last line when it stays open) and the blocks inside it.
struct Block {
  uint16_t code = 0;  // statement code of the opening line
  uint32_t open_line = 0;
  uint32_t close_line = 0;
  bool closed = false;
  std::vector<Block> children;
};

struct Analysis {
  std::vector<LineFacts> lines;
  std::vector<LabelSite> definitions;  // in line order; a name may stand twice
  std::vector<LabelSite> references;
  std::vector<Block> blocks;
};

// Reads every line of the text through the cache, so that an edit re-parses only
// the lines it changed.
[[nodiscard]] Analysis analyse(std::string_view text, const LineIndex& index,
                               checker::ParseCache& cache);

// The label name at the byte column of a line (on a label definition or a jump's
// target), or false.
[[nodiscard]] bool label_at(const Analysis& analysis, uint32_t line, size_t column,
                            LabelSite* site);

}  // namespace lsp
