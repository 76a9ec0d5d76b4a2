// Diagnostics (line prefix, echo, caret line), the parse-failure reasons, the
// end-of-run checks in their order and the run summary. All of it goes to
// standard output through DOS.
#include "compiler/messages.h"

#include <array>
#include <cstring>

#include "checks/checks.h"
#include "checks/finding_text.h"
#include "compiler/state.h"
#include "library/dos.h"
#include "library/format.h"
#include "library/utility.h"

namespace {

constexpr uint8_t kDollar = '$';
constexpr uint16_t kTemplateSize = 40;  // the longest template, CR LF and '$'

// A caret line: up to 255 blanks, '^', CR, LF, '$'.
std::array<uint8_t, kLineChars + 3> caret_area{};
// The echo of the line: its text and a '$' after it.
std::array<uint8_t, kLineChars + 1> echo_area{};
// A template copied here gets its number field filled.
std::array<uint8_t, kTemplateSize> template_area{};

void new_line() { DOS_STRING_OUT("\r\n$"); }

// A '$'-string template and its number field: the run of x characters that starts a
// word (the x of "syntax" is text). Measured when the program is compiled, so that a
// message costs the copy alone.
struct MessageTemplate {
  const char* text;
  uint16_t length = 0;  // the characters before the '$'
  uint16_t field = 1;
  int16_t width = 0;

  consteval explicit MessageTemplate(const char* dollar_template) : text(dollar_template) {
    while (text[length] != '$') ++length;
    // Room for the text, CR LF and the '$'.
    if (length + 3u > kTemplateSize) throw "template too long for template_area";
    while (field < length &&
           !(text[field] == 'x' && (text[field - 1] == ' ' || text[field - 1] == ':'))) {
      ++field;
    }
    uint16_t end = field;
    while (end < length && text[end] == 'x') ++end;
    width = static_cast<int16_t>(end - field);
  }
};

constexpr MessageTemplate kLinePrefix{"Line xxxxx: $"};
constexpr MessageTemplate kLinesTotal{"Total input lines:      xxxxx$"};
constexpr MessageTemplate kStatementsTotal{"Total input statements: xxxxx$"};
constexpr MessageTemplate kLabelsTotal{"Total input labels:     xxxxx$"};
constexpr MessageTemplate kCommentsTotal{"Total input comments:   xxxxx$"};
constexpr MessageTemplate kSyntaxErrorsTotal{"Total syntax errors:    xxxxx$"};
constexpr MessageTemplate kWarningsTotal{"Total semantic warnings:xxxxx$"};
constexpr MessageTemplate kInputSize{"Input file size:      xxxxxxx$"};
constexpr MessageTemplate kOutputSize{"Output file size:     xxxxxxx$"};
constexpr MessageTemplate kExecutionTime{"Execution time: xx:xx:xx$"};

// Copies the template into template_area, with CR LF before its '$' for a whole line;
// gives where its field lies there.
uint8_t* load_template(const MessageTemplate& message, bool whole_line) {
  std::memcpy(template_area.data(), message.text, message.length);
  uint16_t end = message.length;
  if (whole_line) {
    template_area[end++] = '\r';
    template_area[end++] = '\n';
  }
  template_area[end] = kDollar;
  return template_area.data() + message.field;
}

void put_template() { DOS_STRING_OUT(reinterpret_cast<const char*>(template_area.data())); }

void put_counter_line(const MessageTemplate& message, uint16_t value) {
  CBDA_LZS(value, load_template(message, true), message.width);
  put_template();
}

void put_size_line(const MessageTemplate& message, uint32_t value) {
  C32DA_LZS(value, load_template(message, true), message.width);
  put_template();
}

// The line buffer as read, every byte of it: the text goes out in '$'-strings,
// and each '$' of the line itself as a single character.
void put_line_echo() {
  uint16_t length = 0;
  while (length < kLineChars && line_buffer[length] != 0) {
    echo_area[length] = line_buffer[length];
    ++length;
  }
  echo_area[length] = kDollar;
  uint16_t position = 0;
  for (;;) {
    DOS_STRING_OUT(reinterpret_cast<const char*>(echo_area.data() + position));
    while (position < length && echo_area[position] != kDollar) ++position;
    if (position >= length) break;
    DOS_CHAR_OUT(kDollar);
    ++position;
  }
}

void put_caret_line(uint16_t caret_column) {
  FILL(' ', caret_area.data(), static_cast<int16_t>(caret_column));
  caret_area[caret_column] = '^';
  caret_area[caret_column + 1u] = '\r';
  caret_area[caret_column + 2u] = '\n';
  caret_area[caret_column + 3u] = kDollar;
  DOS_STRING_OUT(reinterpret_cast<const char*>(caret_area.data()));
}

class ClassicFindings : public FindingSink {
 public:
  // The events, the most frequent findings, print nothing.
  void found(const Finding& finding) override {
    if (is_event(finding.kind)) return;
    REPORT_FINDING(finding);
  }
};

ClassicFindings classic_sink;
FindingSink* current_sink = &classic_sink;

}  // namespace

void REPORT_MESSAGE(const char* dollar_message, uint16_t caret_column) {
  if (line_prefix_state == LinePrefix::kInLoop) {
    CBDA_LZS(run_counters.lines, load_template(kLinePrefix, false), kLinePrefix.width);
    put_template();
  }
  DOS_STRING_OUT(dollar_message);
  if (line_prefix_state == LinePrefix::kInLoop) {
    put_line_echo();
    new_line();
    // A failure beyond the last character has no column to point at.
    if (caret_column < kLineChars) put_caret_line(caret_column);
  }
}

void REPORT_SYNTAX_ERROR(const char* dollar_message, uint16_t caret_column) {
  count_syntax_error();
  REPORT_MESSAGE(dollar_message, caret_column);
}

void REPORT_WARNING(const char* dollar_message) {
  count_warning();
  REPORT_MESSAGE(dollar_message, 0);
}

// The listings of the end of the run are printed as they are: the loop has ended,
// so there is no line to point at.
void REPORT_FINDING(const Finding& finding) {
  const char* const message = FINDING_MESSAGE(finding);
  if (message == nullptr) return;
  switch (finding.kind) {
    case FindingKind::kSyntaxError:
      REPORT_SYNTAX_ERROR(message, finding.column);
      PARSE_FAILURE_REASON();
      return;
    case FindingKind::kInvalidVariableNumber:
      REPORT_SYNTAX_ERROR(message, 0);
      return;
    case FindingKind::kUndefinedLabel:
      count_warning();
      DOS_STRING_OUT(message);
      return;
    case FindingKind::kIncompleteDomain:
      DOS_STRING_OUT(message);
      return;
    default:
      REPORT_WARNING(message);
      break;
  }
  if (const char* const detail = FINDING_DETAIL(finding)) DOS_STRING_OUT(detail);
}

FindingSink& classic_findings() { return classic_sink; }

FindingSink& run_findings() { return *current_sink; }

ScopedFindings::ScopedFindings(FindingSink& sink) : previous_(current_sink) {
  current_sink = &sink;
}

ScopedFindings::~ScopedFindings() { current_sink = previous_; }

const char* parse_failure_text(uint8_t reason) {
  static constexpr const char* kReasons[] = {
      "General parse failure (syntax)\r\n$",  // 0
      "Stack overflow\r\n$",                  // -1
      "GFAIL encountered\r\n$",               // -2
      "TVECT would overflow\r\n$",            // -3
      "Grammar table is invalid\r\n$",        // -4
  };
  const int index = -static_cast<int8_t>(reason);
  if (index >= 0 && index < static_cast<int>(std::size(kReasons))) return kReasons[index];
  return "Unknown reason for parse failure\r\n$";
}

void PARSE_FAILURE_REASON() { DOS_STRING_OUT(parse_failure_text(tvect.bytes[0])); }

void END_OF_RUN_CHECKS() {
  line_prefix_state = LinePrefix::kAfterLoop;
  new_line();
  LIST_UNDEFINED_LABELS(run_findings());
  LIST_INCOMPLETE_DOMAINS(run_findings());
  REPORT_VARIABLES();
}

void RUN_SUMMARY() {
  new_line();
  put_counter_line(kLinesTotal, run_counters.lines);
  put_counter_line(kStatementsTotal, run_counters.statements);
  put_counter_line(kLabelsTotal, run_counters.labels);
  put_counter_line(kCommentsTotal, run_counters.comments);
  put_counter_line(kSyntaxErrorsTotal, run_counters.syntax_errors);
  put_counter_line(kWarningsTotal, run_counters.warnings);
  new_line();
  if (output_file.open != 0) {
    put_size_line(kInputSize, input_file_size);
    put_size_line(kOutputSize, output_file_size);
    new_line();
  }
  Elapsed elapsed{};
  TIME_SINCE(&start_time, &elapsed);
  FMT_TIME(elapsed.hours, elapsed.minutes, elapsed.seconds, load_template(kExecutionTime, true));
  put_template();
}
