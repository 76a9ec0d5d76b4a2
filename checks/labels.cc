// The label table: label definitions, label references of the jump statements,
// the unreachable-statement flag and the end-of-run list of undefined labels.
// The domain stack it consults belongs to domains.cc.
#include <algorithm>
#include <cstring>

#include "checks/checks.h"
#include "checks/tvect_walk.h"

using checks_detail::finding_on;
using checks_detail::Tvect;
using checks_detail::tvect_holds;
using checks_detail::word_at;

std::array<LabelEntry, kLabelCapacity> label_table;
uint16_t label_count = 0;
LabelName label_name;
uint8_t unreachable_flag = 0;

namespace {

constexpr uint16_t kLabelCharToken = kOneWordKeyword;
constexpr uint16_t kLabelReference = 0x0005;  // KEYWORD token with no value
constexpr uint16_t kStatementHeadSize = kStatementHeadBytes;
constexpr uint8_t kFlagSet = 0xFF;

// The innermost open domain, when there is one, into the finding.
void add_innermost_domain(Finding* finding) {
  if (domain_depth == 0) return;
  finding->in_domain = true;
  finding->domain = domain_stack[domain_depth - 1];
}

Finding label_finding(FindingKind kind, const ParsedLine& line) {
  Finding finding = finding_on(kind, line);
  finding.label = label_name;
  return finding;
}

// An index over the label table, so that a lookup costs the same in a script of many
// labels as in one of few: open addressing, each slot an entry's index + 1 (0: free),
// more than twice as many slots as entries. It follows label_count: a table emptied by
// the reset is indexed afresh at the next lookup. The slot of each indexed entry is
// kept, so that emptying the index costs what was filled, not the whole index.
constexpr std::size_t kIndexSlots = 16384;
static_assert(kIndexSlots >= 2u * kLabelCapacity && (kIndexSlots & (kIndexSlots - 1)) == 0);
std::array<uint16_t, kIndexSlots> label_index{};
std::array<uint16_t, kLabelCapacity> entry_slot{};
uint16_t indexed_count = 0;

std::size_t slot_of(const LabelName& name) {
  uint64_t key = 0;
  std::memcpy(&key, name.data(), sizeof key);
  static_assert(sizeof key == kLabelNameChars);
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 50) & (kIndexSlots - 1);
}

void index_entry(uint16_t entry) {
  std::size_t at = slot_of(label_table[entry].name);
  while (label_index[at] != 0) at = (at + 1) & (kIndexSlots - 1);
  label_index[at] = static_cast<uint16_t>(entry + 1);
  entry_slot[entry] = static_cast<uint16_t>(at);
}

void empty_index() {
  for (uint16_t entry = 0; entry < indexed_count; ++entry) label_index[entry_slot[entry]] = 0;
  indexed_count = 0;
}

void follow_label_count() {
  if (indexed_count == label_count) return;
  empty_index();
  for (; indexed_count < label_count; ++indexed_count) index_entry(indexed_count);
}

}  // namespace

// Each character is the low byte of a one-value KEYWORD token; a token cut short by
// the TVECT's end is malformed and fails like any other token.
bool COLLECT_LABEL_NAME(Tvect tvect, uint16_t offset) {
  LabelName name;
  name.fill(' ');
  bool collected = true;
  const uint8_t* const end = tvect.data() + tvect.size();
  const uint8_t* token = tvect.data() + (offset < tvect.size() ? offset : tvect.size());
  for (uint16_t taken = 0; taken < kLabelNameChars && token < end; ++taken, token += 4) {
    if (end - token < 4 || token[0] != (kLabelCharToken & 0xFF) ||
        token[1] != kLabelCharToken >> 8) {
      collected = false;
      break;
    }
    name[taken] = token[2];
  }
  label_name = name;
  return collected;
}

// Names are unique in the table, so the entry the index finds is the first with the name.
bool FIND_LABEL(const LabelName& name, uint16_t* index, uint16_t* line) {
  follow_label_count();
  for (std::size_t at = slot_of(name); label_index[at] != 0; at = (at + 1) & (kIndexSlots - 1)) {
    const uint16_t i = static_cast<uint16_t>(label_index[at] - 1);
    if (label_table[i].name == name) {
      *index = i;
      *line = label_table[i].line;
      return true;
    }
  }
  return false;
}

void ADD_LABEL(const LabelName& name, uint16_t line) {
  if (label_count >= kLabelCapacity) return;
  follow_label_count();
  label_table[label_count] = LabelEntry{name, line};
  index_entry(label_count);
  ++label_count;
  indexed_count = label_count;
}

void SET_LABEL_LINE(uint16_t index, uint16_t line) {
  if (index < label_count) label_table[index].line = line;
}

// Records the label of a label line, finds a duplicate (the first definition keeps
// its line) and a label inside an open domain.
void CHECK_LABEL_DEFINITION(const ParsedLine& line, FindingSink& sink) {
  if (!COLLECT_LABEL_NAME(line.tvect, kStatementHeadSize)) {
    sink.found(finding_on(FindingKind::kUnrecognizedLabel, line));
    return;
  }
  Finding defined = label_finding(FindingKind::kLabelDefined, line);
  add_innermost_domain(&defined);
  sink.found(defined);
  uint16_t index = 0;
  uint16_t first_line = 0;
  if (!FIND_LABEL(label_name, &index, &first_line)) {
    ADD_LABEL(label_name, line.number);
  } else if (first_line != kLabelUndefined) {
    Finding duplicate = label_finding(FindingKind::kDuplicateLabel, line);
    duplicate.first_line = first_line;
    sink.found(duplicate);
  } else {
    SET_LABEL_LINE(index, line.number);
  }
  if (domain_depth > 0) {
    Finding inside = label_finding(FindingKind::kLabelInDomain, line);
    add_innermost_domain(&inside);
    sink.found(inside);
  }
}

// Finds the first label-reference marker of the statement and records the label
// it names unless the table knows it already. A statement without a marker (a
// computed target) records nothing.
void CHECK_LABEL_REFERENCE(const ParsedLine& line, FindingSink& sink) {
  uint16_t offset = 0;
  for (;;) {
    if (!tvect_holds(line.tvect, offset, 2)) return;
    if (word_at(line.tvect, offset) == kLabelReference) break;
    const uint16_t length = checks_detail::token_length(line.tvect, offset);
    if (length == 0) return;
    offset = static_cast<uint16_t>(offset + length);
  }
  if (!COLLECT_LABEL_NAME(line.tvect, static_cast<uint16_t>(offset + 2))) {
    sink.found(finding_on(FindingKind::kUnrecognizedLabel, line));
    return;
  }
  sink.found(label_finding(FindingKind::kLabelReferenced, line));
  uint16_t index = 0;
  uint16_t defined_line = 0;
  if (!FIND_LABEL(label_name, &index, &defined_line)) ADD_LABEL(label_name, kLabelUndefined);
}

// Inside a domain control may come back round, so only the outermost level marks.
void MARK_UNREACHABLE(const ParsedLine& line, FindingSink& sink) {
  if (domain_depth != 0) return;
  unreachable_flag = kFlagSet;
  sink.found(finding_on(FindingKind::kFlowEnded, line));
}

void CHECK_REACHABLE(const ParsedLine& line, FindingSink& sink) {
  if (unreachable_flag == 0) return;
  sink.found(finding_on(FindingKind::kUnreachableStatement, line));
  unreachable_flag = 0;
}

// In table order, each label that was used and never defined.
void LIST_UNDEFINED_LABELS(FindingSink& sink) {
  for (uint16_t i = 0; i < label_count; ++i) {
    if (label_table[i].line != kLabelUndefined) continue;
    Finding undefined{FindingKind::kUndefinedLabel};
    undefined.label = label_table[i].name;
    sink.found(undefined);
  }
}

// Entries past label_count were never written since the last reset.
void reset_labels() {
  std::fill_n(label_table.begin(), label_count, LabelEntry{});
  empty_index();
  label_count = 0;
  label_name.fill(' ');
  unreachable_flag = 0;
}
