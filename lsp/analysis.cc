// Line facts, labels and blocks of a document, from the shipped grammar.
#include "lsp/analysis.h"

#include <array>
#include <cctype>

#include "grammar/statements.h"

namespace lsp {

namespace {

constexpr size_t kLineChars = 256;     // the reader's line buffer
constexpr uint16_t kTvectBytes = 256;  // the statement loop's TVECT buffer
constexpr size_t kTabStop = 8;
constexpr uint16_t kSetCode = StatementCode::kSet;

bool is_label_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '@' || c == '^' || c == '_';
}

// The line as the reader gives it to the engine: tabs expanded to stops of 8, cut
// at 256 characters, NUL-terminated.
std::array<uint8_t, kLineChars + 1> engine_line(std::string_view line) {
  std::array<uint8_t, kLineChars + 1> out{};
  size_t n = 0;
  for (const char c : line) {
    if (n >= kLineChars) break;
    if (c == '\t') {
      do out[n++] = ' ';
      while (n % kTabStop != 0 && n < kLineChars);
    } else {
      out[n++] = static_cast<uint8_t>(c);
    }
  }
  out[n] = 0;
  return out;
}

uint16_t word_at(const uint8_t* t, uint16_t offset) {
  return static_cast<uint16_t>(t[offset] | (t[offset + 1] << 8));
}

// Label characters from one-value keyword tokens from offset on, as the label
// checks collect them; empty when another token stands there.
std::string collect_label(const uint8_t* t, uint16_t length, uint16_t offset) {
  std::string name;
  while (name.size() < kLabelNameChars && offset + 4 <= length) {
    if (word_at(t, offset) != kOneWordKeyword) return {};
    name.push_back(static_cast<char>(t[offset + 2]));
    offset = static_cast<uint16_t>(offset + 4);
  }
  return offset < length && name.size() < kLabelNameChars ? std::string() : name;
}

// The first label-reference marker's label, walking the tokens from the head.
std::string referenced_label(const uint8_t* t, uint16_t length) {
  uint16_t offset = 0;
  while (offset + 2 <= length) {
    if (word_at(t, offset) == 0x0005)
      return collect_label(t, length, static_cast<uint16_t>(offset + 2));
    const uint8_t kind = t[offset];
    uint16_t size = 0;
    if (kind == 0x01) {
      size = 5;
    } else if (kind == 0x03 || kind == 0x04) {
      size = static_cast<uint16_t>(2 + t[offset + 1]);
    } else if (kind == 0x05) {
      size = static_cast<uint16_t>(2 + 2 * t[offset + 1]);
    } else {
      return {};
    }
    offset = static_cast<uint16_t>(offset + size);
  }
  return {};
}

// The upper-case significant characters of a written label name.
std::string significant(std::string_view word) {
  std::string name;
  for (size_t i = 0; i < word.size() && name.size() < kLabelNameChars; ++i) {
    name.push_back(static_cast<char>(fold_upper(static_cast<uint8_t>(word[i]))));
  }
  return name;
}

// Where the label name stands in the line: the first word of label characters,
// from the column `from` on, whose significant characters are the name.
bool find_label_word(std::string_view line, const std::string& name, size_t from, LabelSite* site) {
  size_t i = from;
  while (i < line.size()) {
    if (!is_label_char(line[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && is_label_char(line[end])) ++end;
    if (significant(line.substr(i, end - i)) == name) {
      site->begin = i;
      site->end = end;
      return true;
    }
    i = end;
  }
  return false;
}

// The end of the line's first word (the statement keyword), so that a jump's
// label is looked for after it.
size_t after_first_word(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  while (i < line.size() && is_label_char(line[i])) ++i;
  return i;
}

bool is_jump(uint16_t code) {
  const StatementFacts* facts = statement_facts(code);
  return facts != nullptr && facts->jumps;
}

// Builds the block tree the way the checks move the domain stack, from each
// statement's domain role: a closer that does not match the innermost block
// closes nothing.
class BlockBuilder {
 public:
  void statement(uint16_t code, uint32_t line) {
    const StatementFacts* facts = statement_facts(code);
    if (facts == nullptr) return;
    const DomainRole& role = facts->domain;
    if (role.closes != 0 || role.inside != 0) {
      if (stack_.empty() || (domain_bit(stack_.back().type) & (role.closes | role.inside)) == 0)
        return;
      // A block that another opens in its place (IF by ELSE) ends on the line before.
      if (role.closes != 0) close(role.opens && line > 0 ? line - 1 : line);
    }
    if (role.opens) open(code, role.opened, line);
  }

  std::vector<Block> finish(uint32_t last_line) {
    while (!stack_.empty()) close(last_line, false);
    return std::move(top_);
  }

 private:
  struct Open {
    Block block;
    DomainType type;
  };

  void open(uint16_t code, DomainType type, uint32_t line) {
    Open o{{}, type};
    o.block.code = code;
    o.block.open_line = line;
    stack_.push_back(std::move(o));
  }
  void close(uint32_t line, bool closed = true) {
    Block b = std::move(stack_.back().block);
    stack_.pop_back();
    b.close_line = std::max(line, b.open_line);
    b.closed = closed;
    (stack_.empty() ? top_ : stack_.back().block.children).push_back(std::move(b));
  }

  std::vector<Open> stack_;
  std::vector<Block> top_;
};

}  // namespace

namespace {

LineFacts facts_of(std::string_view line, checker::ParseCache& cache) {
  LineFacts facts;
  const auto text = engine_line(line);
  std::array<uint8_t, kTvectBytes> tvect{};
  uint16_t length = 0;
  if (!cache.parse(text.data(), tvect.data(), kTvectBytes, &length) || length < 4 ||
      length > kTvectBytes) {
    return facts;
  }
  facts.code = word_at(tvect.data(), 2);
  if (facts.code == kSetCode && length >= 8) facts.sub_code = word_at(tvect.data(), 6);
  if (facts.code == kLabelLine) facts.label = collect_label(tvect.data(), length, 4);
  if (is_jump(facts.code)) facts.label = referenced_label(tvect.data(), length);
  return facts;
}

}  // namespace

Analysis analyse(std::string_view text, const LineIndex& index, checker::ParseCache& cache) {
  Analysis a;
  BlockBuilder blocks;
  a.lines.reserve(index.count());
  for (size_t i = 0; i < index.count(); ++i) {
    const std::string_view line = index.line(text, i);
    const auto line_no = static_cast<uint32_t>(i);
    const LineFacts facts = facts_of(line, cache);
    a.lines.push_back(facts);
    if (facts.code == kNoStatement || facts.code == kCommentLine) continue;
    if (!facts.label.empty()) {
      LabelSite site;
      site.name = facts.label;
      site.line = line_no;
      const size_t from = facts.code == kLabelLine ? 0 : after_first_word(line);
      if (find_label_word(line, facts.label, from, &site)) {
        (facts.code == kLabelLine ? a.definitions : a.references).push_back(site);
      }
    }
    blocks.statement(facts.code, line_no);
  }
  a.blocks = blocks.finish(index.count() == 0 ? 0 : static_cast<uint32_t>(index.count() - 1));
  return a;
}

bool label_at(const Analysis& analysis, uint32_t line, size_t column, LabelSite* site) {
  for (const auto* list : {&analysis.definitions, &analysis.references}) {
    for (const LabelSite& s : *list) {
      if (s.line == line && column >= s.begin && column <= s.end) {
        *site = s;
        return true;
      }
    }
  }
  return false;
}

}  // namespace lsp
