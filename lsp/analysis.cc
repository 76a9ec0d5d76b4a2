// Line facts, labels and blocks of a document, from the shipped grammar.
#include "lsp/analysis.h"

#include <array>
#include <cctype>

#include "checks/checks.h"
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

// A label name as the checks give it, without the blanks that pad it.
std::string label_text(const LabelName& name) {
  std::string text(name.begin(), name.end());
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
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

// Builds the block tree from the checks' domain events: a block opens where a domain
// opens and ends where it is closed or, left open, at the document's last line.
class BlockBuilder {
 public:
  void opened(uint16_t code, DomainType type, uint32_t line) { open(code, type, line); }
  // A block that another opens in its place (IF by ELSE) ends on the line before.
  void closed(uint16_t code, uint32_t line) {
    if (stack_.empty()) return;
    const StatementFacts* facts = statement_facts(code);
    close(facts != nullptr && facts->domain.opens && line > 0 ? line - 1 : line);
  }

  void left_open(uint32_t last_line) {
    if (!stack_.empty()) close(last_line, false);
  }
  std::vector<Block> finish() { return std::move(top_); }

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

// What the checks tell of one line, kept for the analysis of the document.
class LineEvents : public FindingSink {
 public:
  void found(const Finding& finding) override {
    if (is_event(finding.kind) || finding.kind == FindingKind::kIncompleteDomain) {
      events.push_back(finding);
    }
  }
  std::vector<Finding> events;
};

// The line's statement, and the line handed to the checks: their events say which
// label it defines or names and which domains it opens and closes.
LineFacts facts_of(std::string_view line, uint32_t line_no, checker::ParseCache& cache,
                   LineEvents* events) {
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
  CHECK_LINE(ParsedLine{std::span<const uint8_t>(tvect.data(), length),
                        static_cast<uint16_t>(line_no + 1)},
             *events);
  for (const Finding& event : events->events) {
    if (event.kind == FindingKind::kLabelDefined || event.kind == FindingKind::kLabelReferenced) {
      facts.label = label_text(event.label);
    }
  }
  return facts;
}

}  // namespace

// The checks' tables are the analysis's for the time of the call: emptied first, each
// line checked in order, the domains left open listed at the end.
Analysis analyse(std::string_view text, const LineIndex& index, checker::ParseCache& cache) {
  Analysis a;
  BlockBuilder blocks;
  LineEvents events;
  reset_checks();
  a.lines.reserve(index.count());
  for (size_t i = 0; i < index.count(); ++i) {
    const std::string_view line = index.line(text, i);
    const auto line_no = static_cast<uint32_t>(i);
    events.events.clear();
    const LineFacts facts = facts_of(line, line_no, cache, &events);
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
    for (const Finding& event : events.events) {
      if (event.kind == FindingKind::kDomainClosed) blocks.closed(event.statement_code, line_no);
      if (event.kind == FindingKind::kDomainOpened) {
        blocks.opened(event.statement_code, event.domain.type, line_no);
      }
    }
  }
  const uint32_t last_line = index.count() == 0 ? 0 : static_cast<uint32_t>(index.count() - 1);
  events.events.clear();
  LIST_INCOMPLETE_DOMAINS(events);
  for (size_t i = 0; i < events.events.size(); ++i) blocks.left_open(last_line);
  a.blocks = blocks.finish();
  reset_checks();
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
