// Line facts, labels and blocks of a document, from the shipped grammar.
#include "lsp/analysis.h"

#include <array>
#include <cctype>

#include "grammar/engine.h"
#include "grammar/script_grammar.h"

namespace lsp {

namespace {

constexpr size_t kLineChars = 256;    // the reader's line buffer
constexpr uint16_t kTvectBytes = 256;  // the statement loop's TVECT buffer
constexpr size_t kTabStop = 8;
constexpr size_t kLabelChars = 8;
constexpr uint16_t kSetCode = 141;

// Statement codes whose first label-reference marker names a label, and the
// block statements, as the domain checks act on them.
constexpr std::array<uint16_t, 4> kJumps = {87, 86, 117, 168};  // GOTO GOSU ON WOPE
enum Code : uint16_t {
  kIf = 89, kElse = 54, kEndi = 59, kDo = 47, kUnti = 161, kWhil = 167, kEndw = 61,
  kFor = 75, kEndf = 58, kSwit = 154, kEnds = 60, kCase = 18, kDefa = 37, kEndc = 57,
};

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
  while (name.size() < kLabelChars && offset + 4 <= length) {
    if (word_at(t, offset) != 0x0105) return {};
    name.push_back(static_cast<char>(t[offset + 2]));
    offset = static_cast<uint16_t>(offset + 4);
  }
  return offset < length && name.size() < kLabelChars ? std::string() : name;
}

// The first label-reference marker's label, walking the tokens from the head.
std::string referenced_label(const uint8_t* t, uint16_t length) {
  uint16_t offset = 0;
  while (offset + 2 <= length) {
    if (word_at(t, offset) == 0x0005) return collect_label(t, length, static_cast<uint16_t>(offset + 2));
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
  for (size_t i = 0; i < word.size() && name.size() < kLabelChars; ++i) {
    name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(word[i]))));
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
  for (const uint16_t j : kJumps) {
    if (j == code) return true;
  }
  return false;
}

// Builds the block tree the way the domain stack moves: a closer that does not
// match the innermost block closes nothing.
class BlockBuilder {
 public:
  void statement(uint16_t code, uint32_t line) {
    switch (code) {
      case kIf: case kDo: case kWhil: case kFor: case kSwit: open(code, line); break;
      case kElse:
        if (innermost_is({kIf})) {
          close(line - (line > 0 ? 1 : 0));
          open(kElse, line);
        }
        break;
      case kEndi: close_if({kIf, kElse}, line); break;
      case kUnti: close_if({kDo}, line); break;
      case kEndw: close_if({kWhil}, line); break;
      case kEndf: close_if({kFor}, line); break;
      case kEnds: close_if({kSwit}, line); break;
      case kCase: case kDefa:
        if (innermost_is({kSwit})) open(code, line);
        break;
      case kEndc: close_if({kCase, kDefa}, line); break;
      default: break;
    }
  }

  std::vector<Block> finish(uint32_t last_line) {
    while (!stack_.empty()) close(last_line, false);
    return std::move(top_);
  }

 private:
  void open(uint16_t code, uint32_t line) {
    Block b;
    b.code = code;
    b.open_line = line;
    stack_.push_back(std::move(b));
  }
  bool innermost_is(std::initializer_list<uint16_t> codes) const {
    if (stack_.empty()) return false;
    for (const uint16_t c : codes) {
      if (stack_.back().code == c) return true;
    }
    return false;
  }
  void close_if(std::initializer_list<uint16_t> codes, uint32_t line) {
    if (innermost_is(codes)) close(line);
  }
  void close(uint32_t line, bool closed = true) {
    Block b = std::move(stack_.back());
    stack_.pop_back();
    b.close_line = std::max(line, b.open_line);
    b.closed = closed;
    (stack_.empty() ? top_ : stack_.back().children).push_back(std::move(b));
  }

  std::vector<Block> stack_;
  std::vector<Block> top_;
};

}  // namespace

LineFacts Analyser::facts_of(std::string_view line) {
  const std::string key(line);
  if (const auto it = next_.find(key); it != next_.end()) return it->second;
  LineFacts facts;
  if (const auto it = cache_.find(key); it != cache_.end()) {
    facts = it->second;
  } else {
    const auto text = engine_line(line);
    std::array<uint8_t, kTvectBytes> tvect{};
    uint16_t length = 0;
    if (PARSE_STATEMENT(text.data(), tvect.data(), kTvectBytes, script_grammar(), 0, &length) &&
        length >= 4 && length <= kTvectBytes) {
      facts.code = word_at(tvect.data(), 2);
      if (facts.code == kSetCode && length >= 8) facts.sub_code = word_at(tvect.data(), 6);
      if (facts.code == kLabelLine) facts.label = collect_label(tvect.data(), length, 4);
      if (is_jump(facts.code)) facts.label = referenced_label(tvect.data(), length);
    }
  }
  next_.emplace(key, facts);
  return facts;
}

Analysis Analyser::analyse(std::string_view text, const LineIndex& index) {
  Analysis a;
  next_.clear();
  BlockBuilder blocks;
  a.lines.reserve(index.count());
  for (size_t i = 0; i < index.count(); ++i) {
    const std::string_view line = index.line(text, i);
    const auto line_no = static_cast<uint32_t>(i);
    const LineFacts facts = facts_of(line);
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
  cache_.swap(next_);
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
