// One check of a script: each line of the checker's reader parsed by taviq's engine
// and shipped table and handed to taviq's checks, whose findings and events come back
// through a sink; the events (domains opened and closed, labels defined and named,
// control leaving) give the places and facts that taviq's texts leave out. Then the
// end-of-run findings, the suppressions and the order.
#include "checker/checker.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "checker/source_reader.h"
#include "checker/source_text.h"
#include "checker/suppression.h"
#include "checks/checks.h"
#include "checks/finding_text.h"
#include "compiler/state.h"
#include "grammar/engine.h"
#include "grammar/script_grammar.h"
#include "grammar/statements.h"
#include "grammar/table_format.h"

namespace checker {

namespace {

constexpr int32_t kNone = -1;
constexpr uint32_t kOpenToTheEnd = UINT32_MAX;
constexpr uint8_t kCtrlZ = 26;

// One domain from the statement that opened it to the one that closed it, in the
// checker's count of lines (which never wraps).
struct DomainSpan {
  DomainType type;
  uint32_t opened;
  uint32_t closed;
  Position at;
};

struct LabelPlace {
  Position at;
  int32_t domain = kNone;  // the innermost domain around its first definition
};

struct Reference {
  LabelName name;
  Position at;
  uint32_t line;  // the checker's count
  uint16_t code;  // the jump statement
};

// The keyword a message names for a statement code, in full.
const char* keyword_of(uint16_t code) {
  const char* spelling = statement_spelling(code);
  return spelling == nullptr ? "statement" : spelling;
}

// The statement that closes a domain of the type.
const char* closer_of(DomainType type) { return domain_facts(type).closer_spelling; }

std::string name_text(const LabelName& name) { return std::string(name.begin(), name.end()); }

std::string quoted_name(const LabelName& name) {
  std::string text = name_text(name);
  text.erase(text.find_last_not_of(' ') + 1);
  return "\"" + text + "\"";
}

std::string number_text(uint32_t value) { return std::to_string(value); }

// A classic '$'-text without its CR LF and '$'.
std::string classic_text(const char* dollar_text) {
  std::string text = dollar_text == nullptr ? "" : dollar_text;
  const size_t end = text.find("\r\n$");
  return end == std::string::npos ? text : text.substr(0, end);
}

// Keeps what the checks report for one line, in order.
class LineFindings : public FindingSink {
 public:
  void found(const ::Finding& finding) override { findings.push_back(finding); }
  std::vector<::Finding> findings;
};

class Check {
 public:
  Check(std::span<const uint8_t> source, const CheckOptions& options)
      : source_(source), options_(options), reader_(source) {}

  CheckResult run();

 private:
  Position here(uint16_t expanded_position) const {
    return Position{piece_.physical, file_column(source_, line_start(), piece_, expanded_position)};
  }
  uint32_t line_start() const { return reader_.line_starts()[piece_.physical - 1]; }
  Finding& add(Code code, Position at, std::string message) {
    Finding finding;
    finding.code = code;
    finding.severity = code_info(code).severity;
    finding.at = at;
    finding.message = std::move(message);
    findings_.push_back(std::move(finding));
    return findings_.back();
  }
  // A finding that stands for one of taviq's, with its text and line number.
  Finding& add_classic(Code code, Position at, std::string message, std::string classic) {
    Finding& finding = add(code, at, std::move(message));
    finding.classic = std::move(classic);
    finding.classic_line = run_counters.lines;
    return finding;
  }
  Related domain_note(int32_t index) const {
    const DomainSpan& span = domains_[static_cast<size_t>(index)];
    return Related{span.at,
                   std::string("the ") + domain_facts(span.type).name + " domain opens here"};
  }
  int32_t innermost() const { return open_.empty() ? kNone : open_.back(); }
  std::string domain_words(int32_t index) const {
    const DomainSpan& span = domains_[static_cast<size_t>(index)];
    return std::string(domain_facts(span.type).name) + " domain opened on line " +
           number_text(span.at.line);
  }

  void check_parsed(uint16_t length);
  void syntax_error(uint16_t position);
  void finding_of(const ::Finding& finding);
  void check_line_itself(bool comment);
  void end_of_file();

  std::span<const uint8_t> source_;
  const CheckOptions& options_;
  SourceReader reader_;
  ReaderLine piece_;
  uint32_t line_ = 0;  // the checker's count of taviq's lines
  LineFindings sink_;
  std::vector<Finding> findings_;
  std::vector<DomainSpan> domains_;
  std::vector<int32_t> open_;                           // domains_ index of each open domain
  std::unordered_map<std::string, LabelPlace> labels_;  // first definitions by name
  std::vector<Reference> references_;
  Position transfer_at_;  // the statement that last set the unreachable flag
  Suppressions suppressions_;
  bool lf_reported_ = false;
};

CheckResult Check::run() {
  reset_compiler_state();
  reset_checks();
  while (reader_.next(line_buffer, &piece_)) {
    ++line_;
    ++run_counters.lines;
    uint16_t result = 0;
    bool comment = false;
    const bool parsed = options_.parse_cache != nullptr
                            ? options_.parse_cache->parse(line_buffer.data(), tvect.bytes.data(),
                                                          kTvectCapacity, &result)
                            : PARSE_STATEMENT(line_buffer.data(), tvect.bytes.data(),
                                              kTvectCapacity, script_grammar(), 0, &result);
    if (parsed) {
      tvect.length = result;
      comment = tvect_word(0) == kStatementHead && tvect_word(2) == kCommentCode;
      check_parsed(result);
    } else {
      tvect.length = 0;
      syntax_error(result);
    }
    check_line_itself(comment);
  }
  end_of_file();
  CheckResult result;
  result.line_starts = reader_.line_starts();
  result.findings =
      options_.suppress ? suppressions_.apply(std::move(findings_)) : std::move(findings_);
  std::stable_sort(
      result.findings.begin(), result.findings.end(), [](const Finding& a, const Finding& b) {
        return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
      });
  return result;
}

// A parsed line as taviq's statement loop hands it on: a vector without a statement
// head is reported, any other goes through the checks.
void Check::check_parsed(uint16_t length) {
  if (length < 2 || length > kTvectCapacity || tvect_word(0) != kStatementHead) {
    // The shipped table gives such a vector in one way: a statement whose tokens did
    // not fit parses, with the overflow byte over its head, and taviq drops the line.
    if (length >= 1 && tvect.bytes[0] == kFailOverflow) {
      add_classic(Code::TQ104, here(0),
                  "statement too long: its tokens overflow the 256-byte token vector, so the "
                  "line is dropped (Unrecognized TVECT returned)",
                  "Unrecognized TVECT returned");
    } else {
      add_classic(Code::TQ901, here(0), "malformed token vector (Unrecognized TVECT returned)",
                  "Unrecognized TVECT returned");
    }
    return;
  }
  sink_.findings.clear();
  CHECK_LINE(ParsedLine{std::span<const uint8_t>(tvect.bytes.data(), length), run_counters.lines},
             sink_);
  for (const ::Finding& finding : sink_.findings) finding_of(finding);
}

void Check::syntax_error(uint16_t position) {
  const int reason = -static_cast<int8_t>(tvect.bytes[0]);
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
  add_classic(code, here(position), std::move(message), "Syntax error");
}

// What the line itself says beyond the checks: its line end, its length, and a
// disable comment for the next line.
void Check::check_line_itself(bool comment) {
  if (piece_.lone_lf && !lf_reported_) {
    lf_reported_ = true;
    add(Code::TQ501, Position{piece_.physical, piece_.end - line_start() + 1},
        "line ends with LF alone: the DOS host reads such a file as one line; convert it with "
        "sed -i 's/\\r*$/\\r/' " +
            shell_word(options_.display_name));
  }
  if (piece_.cut && piece_.end < source_.size() && source_[piece_.end] != '\r' &&
      source_[piece_.end] != '\n' && source_[piece_.end] != kCtrlZ) {
    add(Code::TQ502, Position{piece_.physical, piece_.end - line_start() + 1},
        "line is longer than 256 characters: from here the DOS host reads a line of its own");
  }
  if (comment) {
    for (const std::string& unknown : suppressions_.read_comment(
             std::span<const uint8_t>(line_buffer.data(), kReaderLineChars), piece_.physical)) {
      add(Code::TQ503, here(0), "unknown code " + unknown + " in a taviq-check comment");
    }
  }
}

// The line's findings and events in the order the checks made them: the events keep
// the open domains and the last transfer of control in step with the checks'.
void Check::finding_of(const ::Finding& finding) {
  const std::string classic = classic_text(FINDING_MESSAGE(finding));
  switch (finding.kind) {
    case FindingKind::kDomainOpened:
      open_.push_back(static_cast<int32_t>(domains_.size()));
      domains_.push_back(DomainSpan{finding.domain.type, line_, kOpenToTheEnd, here(0)});
      break;
    case FindingKind::kDomainClosed:
      if (!open_.empty()) {
        domains_[static_cast<size_t>(open_.back())].closed = line_;
        open_.pop_back();
      }
      break;
    case FindingKind::kFlowEnded:
      transfer_at_ = here(0);
      break;
    case FindingKind::kLabelDefined:
      labels_.emplace(name_text(finding.label), LabelPlace{here(0), innermost()});
      break;
    case FindingKind::kLabelReferenced:
      references_.push_back(Reference{finding.label,
                                      here(label_column(line_buffer.data(), finding.label)), line_,
                                      finding.statement_code});
      break;
    case FindingKind::kUnreachableStatement:
      add_classic(Code::TQ205, here(0),
                  "statement cannot be reached: no label stands between it and the transfer "
                  "of control before it",
                  classic)
          .related.push_back(Related{transfer_at_, "control leaves here"});
      break;
    case FindingKind::kDuplicateLabel: {
      Finding& added = add_classic(Code::TQ202, here(0),
                                   "duplicate label " + quoted_name(finding.label), classic);
      const auto first = labels_.find(name_text(finding.label));
      if (first != labels_.end()) {
        added.message += ": first defined on line " + number_text(first->second.at.line);
        added.related.push_back(Related{first->second.at, "first definition"});
      }
      break;
    }
    case FindingKind::kLabelInDomain:
      add_classic(
          Code::TQ203, here(0),
          "label " + quoted_name(finding.label) + " is inside the " + domain_words(innermost()),
          classic)
          .related.push_back(domain_note(innermost()));
      break;
    case FindingKind::kOverlappedDomain:
      add_classic(Code::TQ301, here(0),
                  std::string(keyword_of(finding.statement_code)) +
                      " does not close the innermost domain, the " + domain_words(innermost()) +
                      " (it closes with " +
                      closer_of(domains_[static_cast<size_t>(innermost())].type) + ")",
                  classic)
          .related.push_back(domain_note(innermost()));
      break;
    case FindingKind::kDomainUnderflow:
      add_classic(
          Code::TQ302, here(0),
          std::string(keyword_of(finding.statement_code)) + " finds no open domain to close",
          classic);
      break;
    case FindingKind::kDomainOverflow:
      add_classic(
          Code::TQ303, here(0),
          std::string(keyword_of(finding.statement_code)) + " opens more than 20 nested domains",
          classic);
      break;
    case FindingKind::kInvalidVariableNumber: {
      static constexpr const char* kBanks[] = {"numeric", "string", "dynamic string"};
      static constexpr char kLetters[] = {'N', 'S', 'V'};
      const uint8_t kind = finding.variable_kind % 3;
      const char letter = kLetters[kind];
      const uint16_t position =
          variable_column(line_buffer.data(), letter, finding.variable_number);
      add_classic(Code::TQ401, here(position),
                  std::string("variable ") + letter + number_text(finding.variable_number) +
                      " out of range: " + kBanks[kind] + " variables are " + letter + "0 to " +
                      letter + number_text(finding.variable_limit - 1u),
                  classic);
      break;
    }
    case FindingKind::kUnrecognizedLabel:
    case FindingKind::kUnrecognizedVariable:
      add_classic(Code::TQ901, here(0), "malformed token vector (" + classic + ")", classic);
      break;
    default:
      break;  // the end-of-run listings come from end_of_file()
  }
}

// taviq's end-of-run listings as findings: each jump to a label it lists as
// undefined, each domain still open at its opening line; and each jump into a
// domain from outside it.
void Check::end_of_file() {
  LineFindings listed;
  LIST_UNDEFINED_LABELS(listed);
  LIST_INCOMPLETE_DOMAINS(listed);  // innermost first; empties the stack
  std::unordered_set<std::string> undefined;
  for (const ::Finding& finding : listed.findings) {
    const std::string classic = classic_text(FINDING_MESSAGE(finding));
    if (finding.kind == FindingKind::kUndefinedLabel) {
      undefined.insert(name_text(finding.label));
    } else if (finding.kind == FindingKind::kIncompleteDomain && !open_.empty()) {
      const DomainSpan& span = domains_[static_cast<size_t>(open_.back())];
      open_.pop_back();
      add(Code::TQ304, span.at,
          std::string(domain_facts(finding.domain.type).listed) +
              " domain is never closed: " + closer_of(finding.domain.type) + " is missing")
          .classic = classic;
    }
  }
  for (const Reference& reference : references_) {
    const std::string name = name_text(reference.name);
    if (undefined.count(name) != 0) {
      add(Code::TQ201, reference.at, "undefined label " + quoted_name(reference.name)).classic =
          "WARNING: Undefined label: " + name;
      continue;
    }
    const auto place = labels_.find(name);
    if (place == labels_.end() || place->second.domain == kNone) continue;
    const DomainSpan& span = domains_[static_cast<size_t>(place->second.domain)];
    if (span.opened < reference.line && reference.line < span.closed) continue;
    Finding& finding =
        add(Code::TQ204, reference.at,
            std::string(keyword_of(reference.code)) + " jumps into the " +
                domain_words(place->second.domain) + ": label " + quoted_name(reference.name) +
                " is defined inside it on line " + number_text(place->second.at.line));
    finding.related.push_back(Related{place->second.at, "label " + quoted_name(reference.name)});
    finding.related.push_back(domain_note(place->second.domain));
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
  while (end < source.size() && source[end] != '\r' && source[end] != '\n' &&
         source[end] != kCtrlZ) {
    ++end;
  }
  return std::string_view(reinterpret_cast<const char*>(source.data()) + start, end - start);
}

}  // namespace checker
