// One check of a script: taviq's statement loop run line by line on the checker's
// reader, its reports turned into findings with the places and facts that taviq's
// texts leave out, then the end-of-run findings, the suppressions and the order.
#include "checker/checker.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

#include "checker/report_seam.h"
#include "checker/source_reader.h"
#include "checker/source_text.h"
#include "checker/suppression.h"
#include "checks/checks.h"
#include "checks/message_text.h"
#include "checks/statement_codes.h"
#include "checks/tvect_walk.h"
#include "compiler/state.h"
#include "compiler/statement_loop.h"
#include "compiler/writer.h"

namespace checker {

namespace {

constexpr uint16_t kStatementHead = 0x0105;
constexpr uint16_t kCommentCode = 0xFFFF;
constexpr uint16_t kLabelCode = 0;
constexpr uint16_t kLabelReference = 0x0005;
constexpr int32_t kNone = -1;
constexpr uint32_t kOpenToTheEnd = UINT32_MAX;

// One domain from the statement that opened it to the one that closed it, in the
// checker's count of lines (which never wraps).
struct DomainSpan {
  DomainType type;
  uint32_t opened;
  uint32_t closed;
  Position at;
};

struct LabelPlace {
  bool defined = false;
  Position at;
  int32_t domain = kNone;  // the innermost domain around its first definition
};

struct Reference {
  LabelName name;
  Position at;
  uint32_t line;  // the checker's count
  uint16_t code;  // the jump statement
};

// The keyword a message names for a statement code the checks act on.
const char* keyword_of(uint16_t code) {
  switch (code) {
    case kElse:
    case kElseWithStatement:
      return "ELSE";
    case kEndi:
      return "ENDIF";
    case kUnti:
      return "UNTIL";
    case kEndw:
      return "ENDWHILE";
    case kEndf:
      return "ENDFOR";
    case kEnds:
      return "ENDSWITCH";
    case kCase:
      return "CASE";
    case kDefa:
      return "DEFAULT";
    case kEndc:
      return "ENDCASE";
    case kGoto:
      return "GOTO";
    case kGosu:
      return "GOSUB";
    case kOn:
      return "ON";
    case kWope:
      return "WOPEN";
    case kIf:
      return "IF";
    case kDo:
      return "DO";
    case kWhil:
      return "WHILE";
    case kFor:
      return "FOR";
    case kSwit:
      return "SWITCH";
    default:
      return "statement";
  }
}

// The statement that closes a domain of each type.
const char* closer_of(DomainType type) {
  static constexpr const char* kClosers[] = {"ENDIF", "ENDIF",     "UNTIL",  "ENDWHILE",
                                             "ENDFOR", "ENDSWITCH", "ENDCASE"};
  return kClosers[static_cast<uint8_t>(type) % std::size(kClosers)];
}

std::string quoted_name(const LabelName& name) {
  std::string text(name.begin(), name.end());
  text.erase(text.find_last_not_of(' ') + 1);
  return "\"" + text + "\"";
}

std::string number_text(uint32_t value) { return std::to_string(value); }

// taviq's 5-character line field: right-justified, leading zeros as blanks.
std::string line_field(uint16_t line) {
  std::array<char, 8> field{};
  std::snprintf(field.data(), field.size(), "%5u", static_cast<unsigned>(line));
  return field.data();
}

class Check {
 public:
  Check(std::span<const uint8_t> source, const CheckOptions& options)
      : source_(source), options_(options), reader_(source) {}

  CheckResult run();

 private:
  Position here(uint16_t expanded_position) const {
    return Position{piece_.physical, file_column(source_, reader_.line_starts()[piece_.physical - 1],
                                                 piece_, expanded_position)};
  }
  uint16_t statement_code() const {
    return tvect.length >= 4 && tvect_word(0) == kStatementHead ? tvect_word(2) : 0;
  }
  Finding& add(Code code, Position at, std::string message) {
    Finding finding;
    finding.code = code;
    finding.severity = code_info(code).severity;
    finding.at = at;
    finding.message = std::move(message);
    findings_.push_back(std::move(finding));
    return findings_.back();
  }
  Finding& add_classic(Code code, Position at, std::string message, const Report& report) {
    Finding& finding = add(code, at, std::move(message));
    finding.classic = report.text;
    finding.classic_line = run_counters.lines;
    return finding;
  }
  Related domain_note(int32_t index, const char* what) const {
    const DomainSpan& span = domains_[static_cast<size_t>(index)];
    return Related{span.at, std::string("the ") + checks_detail::domain_word(span.type) +
                                " domain " + what};
  }
  int32_t innermost() const { return domain_depth > 0 ? open_[domain_depth - 1u] : kNone; }
  std::string domain_words(int32_t index) const {
    const DomainSpan& span = domains_[static_cast<size_t>(index)];
    return std::string(checks_detail::domain_word(span.type)) + " domain opened on line " +
           number_text(span.at.line);
  }

  // The label table's entry for a name, found through an index of the entries made
  // so far (the table only grows), so that the checker adds no linear searches.
  bool find_label(const LabelName& name, uint16_t* index) {
    for (; indexed_ < label_count; ++indexed_) {
      label_index_.emplace(std::string(label_table[indexed_].name.begin(),
                                       label_table[indexed_].name.end()),
                           indexed_);
    }
    const auto entry = label_index_.find(std::string(name.begin(), name.end()));
    if (entry == label_index_.end()) return false;
    *index = entry->second;
    return true;
  }

  void check_line();
  void follow_domains(uint16_t depth_before, DomainEntry top_before);
  void follow_labels(uint16_t code);
  void finding_of(const Report& report, uint16_t code);
  void syntax_error(const Report& report);
  void variable_out_of_range(const Report& report);
  void end_of_file();

  std::span<const uint8_t> source_;
  const CheckOptions& options_;
  SourceReader reader_;
  ReaderLine piece_;
  uint32_t line_ = 0;  // the checker's count of taviq's lines
  std::vector<Finding> findings_;
  std::vector<DomainSpan> domains_;
  std::array<int32_t, kDomainCapacity> open_{};  // domains_ index of each open domain
  std::vector<LabelPlace> labels_;                // by label table index
  std::unordered_map<std::string, uint16_t> label_index_;
  uint16_t indexed_ = 0;  // label table entries in label_index_
  std::vector<Reference> references_;
  Position transfer_at_;  // the statement that last set the unreachable flag
  Suppressions suppressions_;
  bool lf_reported_ = false;
};

CheckResult Check::run() {
  reset_compiler_state();
  reset_writer();
  reset_checks();
  labels_.resize(kLabelCapacity);
  ReportCapture capture;
  line_prefix_state = 1;
  while (reader_.next(line_buffer, &piece_)) {
    ++line_;
    ++run_counters.lines;
    const uint16_t depth_before = domain_depth;
    const DomainEntry top_before =
        domain_depth > 0 ? domain_stack[domain_depth - 1u] : DomainEntry{};
    const uint8_t flag_before = unreachable_flag;
    PROCESS_LINE();
    const std::vector<Report> reports = capture.take();
    const uint16_t code = statement_code();
    follow_domains(depth_before, top_before);
    for (const Report& report : reports) finding_of(report, code);
    follow_labels(code);
    const bool reported_unreachable =
        std::any_of(reports.begin(), reports.end(),
                    [](const Report& r) { return r.kind == ReportKind::kUnreachable; });
    if (unreachable_flag != 0 && (flag_before == 0 || reported_unreachable)) transfer_at_ = here(0);
    check_line();
  }
  line_prefix_state = 2;
  end_of_file();
  CheckResult result;
  result.line_starts = reader_.line_starts();
  result.findings = suppressions_.apply(std::move(findings_));
  std::stable_sort(result.findings.begin(), result.findings.end(),
                   [](const Finding& a, const Finding& b) {
                     return a.at.line != b.at.line ? a.at.line < b.at.line
                                                   : a.at.column < b.at.column;
                   });
  return result;
}

// What the line itself says beyond the checks: its line end, its length, and a
// disable comment for the next line.
void Check::check_line() {
  if (piece_.lone_lf && !lf_reported_) {
    lf_reported_ = true;
    add(Code::TQ501, Position{piece_.physical, piece_.end - reader_.line_starts()[piece_.physical - 1] + 1},
        "line ends with LF alone: the DOS host reads such a file as one line; convert it with "
        "sed -i 's/\\r*$/\\r/' " +
            shell_word(options_.display_name));
  }
  if (piece_.cut && piece_.end < source_.size() && source_[piece_.end] != '\r' &&
      source_[piece_.end] != '\n' && source_[piece_.end] != 26) {
    const uint32_t column = piece_.end - reader_.line_starts()[piece_.physical - 1] + 1;
    add(Code::TQ502, Position{piece_.physical, column},
        "line is longer than 256 characters: from here the DOS host reads a line of its own");
  }
  if (statement_code() == kCommentCode && tvect.length >= 4) {
    for (const std::string& unknown : suppressions_.read_comment(
             std::span<const uint8_t>(line_buffer.data(), kReaderLineChars), piece_.physical)) {
      add(Code::TQ503, here(0), "unknown code " + unknown + " in a taviq-check comment");
    }
  }
}

// Keeps open_ in step with the domain stack: one statement opens, closes or (ELSE)
// replaces at most one domain.
void Check::follow_domains(uint16_t depth_before, DomainEntry top_before) {
  for (uint16_t depth = depth_before; depth > domain_depth; --depth) {
    domains_[static_cast<size_t>(open_[depth - 1u])].closed = line_;
  }
  const bool replaced = domain_depth == depth_before && domain_depth > 0 &&
                        (domain_stack[domain_depth - 1u].type != top_before.type ||
                         domain_stack[domain_depth - 1u].start_line != top_before.start_line);
  if (replaced) domains_[static_cast<size_t>(open_[domain_depth - 1u])].closed = line_;
  if (domain_depth > depth_before || replaced) {
    open_[domain_depth - 1u] = static_cast<int32_t>(domains_.size());
    domains_.push_back(
        DomainSpan{domain_stack[domain_depth - 1u].type, line_, kOpenToTheEnd, here(0)});
  }
}

// Records where labels are defined and where jumps name them.
void Check::follow_labels(uint16_t code) {
  if (tvect.length < 4 || tvect_word(0) != kStatementHead) return;
  if (code == kLabelCode) {
    uint16_t index = 0;
    if (!find_label(label_name, &index) || labels_[index].defined) return;
    labels_[index] = LabelPlace{true, here(0), innermost()};
    return;
  }
  if (code != kGoto && code != kGosu && code != kOn && code != kWope) return;
  uint16_t offset = 0;
  while (checks_detail::tvect_holds(offset, 2) && checks_detail::word_at(offset) != kLabelReference) {
    const uint16_t length = checks_detail::token_length(offset);
    if (length == 0) return;
    offset = static_cast<uint16_t>(offset + length);
  }
  if (!checks_detail::tvect_holds(offset, 2) || !COLLECT_LABEL_NAME(static_cast<uint16_t>(offset + 2))) {
    return;
  }
  const uint16_t position = label_column(line_buffer.data(), label_name);
  references_.push_back(Reference{label_name, here(position), line_, code});
}

void Check::finding_of(const Report& report, uint16_t code) {
  switch (report.kind) {
    case ReportKind::kSyntaxError:
      syntax_error(report);
      break;
    case ReportKind::kInvalidVariable:
      variable_out_of_range(report);
      break;
    case ReportKind::kUnreachable:
      add_classic(Code::TQ205, here(0),
                  "statement cannot be reached: no label stands between it and the transfer "
                  "of control before it",
                  report)
          .related.push_back(Related{transfer_at_, "control leaves here"});
      break;
    case ReportKind::kDuplicateLabel: {
      uint16_t index = 0;
      Finding& finding = add_classic(Code::TQ202, here(0),
                                     "duplicate label " + quoted_name(label_name), report);
      if (find_label(label_name, &index) && labels_[index].defined) {
        finding.message += ": first defined on line " + number_text(labels_[index].at.line);
        finding.related.push_back(Related{labels_[index].at, "first definition"});
      }
      break;
    }
    case ReportKind::kLabelInDomain: {
      Finding& finding =
          add_classic(Code::TQ203, here(0),
                      "label " + quoted_name(label_name) + " is inside the " + domain_words(innermost()),
                      report);
      finding.related.push_back(domain_note(innermost(), "opens here"));
      break;
    }
    case ReportKind::kOverlap: {
      Finding& finding = add_classic(Code::TQ301, here(0),
                                     std::string(keyword_of(code)) +
                                         " does not close the innermost domain, the " +
                                         domain_words(innermost()) + " (it closes with " +
                                         closer_of(domains_[static_cast<size_t>(innermost())].type) +
                                         ")",
                                     report);
      finding.related.push_back(domain_note(innermost(), "opens here"));
      break;
    }
    case ReportKind::kUnderflow:
      add_classic(Code::TQ302, here(0),
                  std::string(keyword_of(code)) + " finds no open domain to close", report);
      break;
    case ReportKind::kOverflow:
      add_classic(Code::TQ303, here(0),
                  std::string(keyword_of(code)) + " opens more than 20 nested domains", report);
      break;
    case ReportKind::kUnrecognizedTvect:
    case ReportKind::kUnrecognizedLabel:
    case ReportKind::kUnrecognizedVariable:
      // A vector longer than its buffer is the one way the shipped table gives one.
      add_classic(Code::TQ901, here(0),
                  tvect.length > kTvectCapacity && report.kind == ReportKind::kUnrecognizedTvect
                      ? "statement too long: its tokens overran the 256-byte token vector "
                        "(Unrecognized TVECT returned)"
                      : "malformed token vector (" + report.text + ")",
                  report);
      break;
  }
}

void Check::syntax_error(const Report& report) {
  const int reason = -static_cast<int8_t>(tvect.bytes[0]);
  const uint16_t position = caret_column;
  Code code = Code::TQ105;
  std::string message;
  if (reason == 0) {
    code = Code::TQ101;
    message = "syntax error: " + unexpected_text(line_buffer.data(), position, piece_.cut);
  } else if (reason == 2) {
    code = Code::TQ102;
    message = "option rejected: the grammar refuses this SET option (GFAIL encountered)";
  } else if (reason == 1) {
    code = Code::TQ103;
    message = "statement nests too deeply for the parser (stack overflow)";
  } else if (reason == 3) {
    code = Code::TQ104;
    message = "statement too long: its tokens do not fit the 256-byte token vector";
  } else {
    message = reason == 4 ? "the parser failed: the grammar table is invalid"
                          : "the parser failed for an unknown reason";
  }
  add_classic(code, here(position), std::move(message), report);
}

// The first variable of the line that lies outside its bank: taviq's walk stops there.
void Check::variable_out_of_range(const Report& report) {
  static constexpr struct {
    char letter;
    uint16_t size;
    const char* bank;
  } kBanks[] = {{'N', kNumericVars, "numeric"}, {'S', kStringVars, "string"},
                {'V', kDynamicVars, "dynamic string"}};
  VariableUse use{};
  if (!first_bad_variable(&use) || use.kind > 2) {
    add_classic(Code::TQ401, here(0), "variable number out of range", report);
    return;
  }
  const auto& bank = kBanks[use.kind];
  const uint16_t position = variable_column(line_buffer.data(), bank.letter, use.number);
  add_classic(Code::TQ401, here(position),
              std::string("variable ") + bank.letter + number_text(use.number) +
                  " out of range: " + bank.bank + " variables are " + bank.letter + "0 to " +
                  bank.letter + number_text(bank.size - 1u),
              report);
}

// The end-of-run listings as findings: each jump to an undefined label, each jump
// into a domain from outside it, and each domain still open.
void Check::end_of_file() {
  for (const Reference& reference : references_) {
    uint16_t index = 0;
    if (!find_label(reference.name, &index)) continue;  // the table was full
    if (label_table[index].line == kLabelUndefined) {
      Finding& finding = add(Code::TQ201, reference.at,
                             "undefined label " + quoted_name(reference.name));
      finding.classic = "WARNING: Undefined label: " +
                        std::string(reference.name.begin(), reference.name.end());
      continue;
    }
    const LabelPlace& place = labels_[index];
    if (place.domain == kNone) continue;
    const DomainSpan& span = domains_[static_cast<size_t>(place.domain)];
    if (span.opened < reference.line && reference.line < span.closed) continue;
    Finding& finding =
        add(Code::TQ204, reference.at,
            std::string(keyword_of(reference.code)) + " jumps into the " +
                domain_words(place.domain) + ": label " + quoted_name(reference.name) +
                " is defined inside it on line " + number_text(place.at.line));
    finding.related.push_back(Related{place.at, "label " + quoted_name(reference.name)});
    finding.related.push_back(domain_note(place.domain, "opens here"));
  }
  for (uint16_t depth = domain_depth; depth > 0; --depth) {
    const DomainEntry& entry = domain_stack[depth - 1u];
    const DomainSpan& span = domains_[static_cast<size_t>(open_[depth - 1u])];
    Finding& finding = add(Code::TQ304, span.at,
                           std::string(checks_detail::incomplete_word(entry.type)) +
                               " domain is never closed: " + closer_of(entry.type) +
                               " is missing");
    finding.classic = std::string("WARNING: Incomplete ") +
                      checks_detail::incomplete_word(entry.type) +
                      " domain starting: " + line_field(entry.start_line);
  }
}

}  // namespace

CheckResult check_script(std::span<const uint8_t> source, const CheckOptions& options) {
  Check check(source, options);
  return check.run();
}

std::string_view line_text(std::span<const uint8_t> source, const CheckResult& result,
                           uint32_t line) {
  if (line == 0 || line > result.line_starts.size()) return {};
  const uint32_t start = result.line_starts[line - 1];
  uint32_t end = start;
  while (end < source.size() && source[end] != '\r' && source[end] != '\n' && source[end] != 26) {
    ++end;
  }
  return std::string_view(reinterpret_cast<const char*>(source.data()) + start, end - start);
}

}  // namespace checker
