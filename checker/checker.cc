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
    const std::string classic = classic_of(FindingKind::kUnrecognizedTvect).text;
    if (length >= 1 && tvect.bytes[0] == kFailOverflow) {
      add_classic(Code::TQ104, here(0), code_info(Code::TQ104).alternate, classic);
    } else {
      add_classic(Code::TQ901, here(0),
                  fill_message(code_info(Code::TQ901).message, {{"classic", classic}}), classic);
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
  // The failure reasons 0 to 4 in the order of their codes; the parser's own failure
  // (4) and any other reason are TQ105's two forms.
  static constexpr Code kByReason[] = {Code::TQ101, Code::TQ103, Code::TQ102, Code::TQ104,
                                       Code::TQ105};
  const bool known = reason >= 0 && reason < static_cast<int>(std::size(kByReason));
  const CodeInfo& info = code_info(known ? kByReason[reason] : Code::TQ105);
  const std::string message =
      fill_message(known ? info.message : info.alternate,
                   {{"unexpected", unexpected_text(line_buffer.data(), position, piece_.cut)}});
  add_classic(info.code, here(position), message, classic_of(FindingKind::kSyntaxError).text);
}

// What the line itself says beyond the checks: its line end, its length, and a
// disable comment for the next line.
void Check::check_line_itself(bool comment) {
  if (piece_.lone_lf && !lf_reported_) {
    lf_reported_ = true;
    add(Code::TQ501, Position{piece_.physical, piece_.end - line_start() + 1},
        fill_message(code_info(Code::TQ501).message,
                     {{"file", shell_word(options_.display_name)}}));
  }
  if (piece_.cut && piece_.end < source_.size() && source_[piece_.end] != '\r' &&
      source_[piece_.end] != '\n' && source_[piece_.end] != kCtrlZ) {
    add(Code::TQ502, Position{piece_.physical, piece_.end - line_start() + 1},
        code_info(Code::TQ502).message);
  }
  if (comment) {
    for (const std::string& unknown : suppressions_.read_comment(
             std::span<const uint8_t>(line_buffer.data(), kReaderLineChars), piece_.physical)) {
      add(Code::TQ503, here(0), fill_message(code_info(Code::TQ503).message, {{"code", unknown}}));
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
      add_classic(Code::TQ205, here(0), code_info(Code::TQ205).message, classic)
          .related.push_back(Related{transfer_at_, "control leaves here"});
      break;
    case FindingKind::kDuplicateLabel: {
      const auto first = labels_.find(name_text(finding.label));
      const CodeInfo& info = code_info(Code::TQ202);
      Finding& added = add_classic(
          Code::TQ202, here(0),
          fill_message(first != labels_.end() ? info.message : info.alternate,
                       {{"label", quoted_name(finding.label)},
                        {"line", first != labels_.end() ? number_text(first->second.at.line)
                                                        : std::string()}}),
          classic);
      if (first != labels_.end()) {
        added.related.push_back(Related{first->second.at, "first definition"});
      }
      break;
    }
    case FindingKind::kLabelInDomain:
      add_classic(
          Code::TQ203, here(0),
          fill_message(code_info(Code::TQ203).message, {{"label", quoted_name(finding.label)},
                                                        {"domain", domain_words(innermost())}}),
          classic)
          .related.push_back(domain_note(innermost()));
      break;
    case FindingKind::kOverlappedDomain:
      add_classic(
          Code::TQ301, here(0),
          fill_message(code_info(Code::TQ301).message,
                       {{"keyword", keyword_of(finding.statement_code)},
                        {"domain", domain_words(innermost())},
                        {"closer", closer_of(domains_[static_cast<size_t>(innermost())].type)}}),
          classic)
          .related.push_back(domain_note(innermost()));
      break;
    case FindingKind::kDomainUnderflow:
      add_classic(Code::TQ302, here(0),
                  fill_message(code_info(Code::TQ302).message,
                               {{"keyword", keyword_of(finding.statement_code)}}),
                  classic);
      break;
    case FindingKind::kDomainOverflow:
      add_classic(Code::TQ303, here(0),
                  fill_message(code_info(Code::TQ303).message,
                               {{"keyword", keyword_of(finding.statement_code)}}),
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
                  fill_message(code_info(Code::TQ401).message,
                               {{"variable", letter + number_text(finding.variable_number)},
                                {"bank", kBanks[kind]},
                                {"first", letter + std::string("0")},
                                {"last", letter + number_text(finding.variable_limit - 1u)}}),
                  classic);
      break;
    }
    case FindingKind::kUnrecognizedLabel:
    case FindingKind::kUnrecognizedVariable:
      add_classic(Code::TQ901, here(0),
                  fill_message(code_info(Code::TQ901).message, {{"classic", classic}}), classic);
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
          fill_message(code_info(Code::TQ304).message,
                       {{"domain", domain_facts(finding.domain.type).listed},
                        {"closer", closer_of(finding.domain.type)}}))
          .classic = classic;
    }
  }
  for (const Reference& reference : references_) {
    const std::string name = name_text(reference.name);
    if (undefined.count(name) != 0) {
      ::Finding listed_as{FindingKind::kUndefinedLabel};
      listed_as.label = reference.name;
      add(Code::TQ201, reference.at,
          fill_message(code_info(Code::TQ201).message, {{"label", quoted_name(reference.name)}}))
          .classic = classic_text(FINDING_MESSAGE(listed_as));
      continue;
    }
    const auto place = labels_.find(name);
    if (place == labels_.end() || place->second.domain == kNone) continue;
    const DomainSpan& span = domains_[static_cast<size_t>(place->second.domain)];
    if (span.opened < reference.line && reference.line < span.closed) continue;
    Finding& finding = add(Code::TQ204, reference.at,
                           fill_message(code_info(Code::TQ204).message,
                                        {{"keyword", keyword_of(reference.code)},
                                         {"domain", domain_words(place->second.domain)},
                                         {"label", quoted_name(reference.name)},
                                         {"line", number_text(place->second.at.line)}}));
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
