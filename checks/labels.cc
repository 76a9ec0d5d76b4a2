// The label table: label definitions, label references of the jump statements,
// the unreachable-statement flag and the end-of-run list of undefined labels.
// The domain stack it consults belongs to domains.cc.
#include <algorithm>

#include "checks/checks.h"
#include "checks/message_text.h"
#include "checks/tvect_walk.h"
#include "compiler/messages.h"
#include "compiler/state.h"
#include "library/dos.h"
#include "library/utility.h"

using checks_detail::MessageText;
using checks_detail::tvect_holds;
using checks_detail::word_at;

std::array<LabelEntry, kLabelCapacity> label_table;
uint16_t label_count = 0;
LabelName label_name;
uint8_t unreachable_flag = 0;

namespace {

constexpr uint16_t kLabelCharToken = 0x0105;  // KEYWORD token with one value
constexpr uint16_t kLabelReference = 0x0005;  // KEYWORD token with no value
constexpr uint16_t kStatementHeadSize = 4;
constexpr uint8_t kFlagSet = 0xFF;

MessageText message;

}  // namespace

// Each character is the low byte of a one-value KEYWORD token; a token cut short by
// the TVECT's end is malformed and fails like any other token.
bool COLLECT_LABEL_NAME(uint16_t offset) {
  FILL(' ', label_name.data(), kLabelNameChars);
  for (uint16_t taken = 0; taken < kLabelNameChars && offset < checks_detail::tvect_end();
       ++taken) {
    if (!tvect_holds(offset, 4) || word_at(offset) != kLabelCharToken) return false;
    label_name[taken] = tvect.bytes[offset + 2];
    offset = static_cast<uint16_t>(offset + 4);
  }
  return true;
}

bool FIND_LABEL(const LabelName& name, uint16_t* index, uint16_t* line) {
  for (uint16_t i = 0; i < label_count; ++i) {
    if (COMPARE_STRING(label_table[i].name.data(), name.data(), kLabelNameChars) == 0) {
      *index = i;
      *line = label_table[i].line;
      return true;
    }
  }
  return false;
}

void ADD_LABEL(const LabelName& name, uint16_t line) {
  if (label_count >= kLabelCapacity) return;
  label_table[label_count] = LabelEntry{name, line};
  ++label_count;
}

void SET_LABEL_LINE(uint16_t index, uint16_t line) {
  if (index < label_count) label_table[index].line = line;
}

// Records the label of a label line, warns about a duplicate (the first definition
// keeps its line) and about a label inside an open domain.
void CHECK_LABEL_DEFINITION() {
  if (!COLLECT_LABEL_NAME(kStatementHeadSize)) {
    REPORT_WARNING("Unrecognized TVECT for a label\r\n$");
    return;
  }
  uint16_t index = 0;
  uint16_t line = 0;
  if (!FIND_LABEL(label_name, &index, &line)) {
    ADD_LABEL(label_name, run_counters.lines);
  } else if (line != kLabelUndefined) {
    REPORT_WARNING("WARNING: Duplicate label\r\n$");
  } else {
    SET_LABEL_LINE(index, run_counters.lines);
  }
  if (domain_depth > 0) {
    const DomainEntry& innermost = domain_stack[domain_depth - 1];
    REPORT_WARNING(message.add("WARNING: Label in ")
                       .add(checks_detail::domain_word(innermost.type))
                       .add(" domain starting: ")
                       .add_line_number(innermost.start_line)
                       .finish());
  }
}

// Finds the first label-reference marker of the statement and records the label
// it names unless the table knows it already. A statement without a marker (a
// computed target) records nothing.
void CHECK_LABEL_REFERENCE() {
  uint16_t offset = 0;
  for (;;) {
    if (!tvect_holds(offset, 2)) return;
    if (word_at(offset) == kLabelReference) break;
    const uint16_t length = checks_detail::token_length(offset);
    if (length == 0) return;
    offset = static_cast<uint16_t>(offset + length);
  }
  if (!COLLECT_LABEL_NAME(static_cast<uint16_t>(offset + 2))) {
    REPORT_WARNING("Unrecognized TVECT for a label\r\n$");
    return;
  }
  uint16_t index = 0;
  uint16_t line = 0;
  if (!FIND_LABEL(label_name, &index, &line)) ADD_LABEL(label_name, kLabelUndefined);
}

// Inside a domain control may come back round, so only the outermost level marks.
void MARK_UNREACHABLE() {
  if (domain_depth == 0) unreachable_flag = kFlagSet;
}

// The statement loop has ended: no line prefix, so the line is printed directly,
// and each one counts as a semantic warning.
void LIST_UNDEFINED_LABELS() {
  for (uint16_t i = 0; i < label_count; ++i) {
    if (label_table[i].line != kLabelUndefined) continue;
    ++run_counters.warnings;
    DOS_STRING_OUT(message.add("WARNING: Undefined label: ")
                       .add_bytes(label_table[i].name.data(), kLabelNameChars)
                       .finish());
  }
}
