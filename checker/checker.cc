// One check of a script: each line of the checker's reader parsed by taviq's engine
// and shipped table and handed to taviq's checks, whose findings and events come back
// through a sink; the events (domains opened and closed, labels defined and named,
// control leaving) give the places and facts that taviq's texts leave out. Then the
// end-of-run findings, the suppressions and the order. What must wait for the end
// of the file (each line's findings, the jumps) waits in spill stores, and only the
// open domains and the labels taviq's table can hold stay in memory.
#include "checker/checker.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "checker/finding_record.h"
#include "checker/source_reader.h"
#include "checker/source_text.h"
#include "checker/spill.h"
#include "checker/suggest.h"
#include "checker/suppression.h"
#include "checker/token_range.h"
#include "checks/checks.h"
#include "checks/finding_text.h"
#include "compiler/state.h"
#include "grammar/engine.h"
#include "grammar/script_grammar.h"
#include "grammar/statements.h"
#include "grammar/table_format.h"

namespace checker {

namespace {

constexpr int64_t kNone = -1;
// Greater than the line number of a reference, so a domain that no statement closes counts as
// reaching to the end of the script when end_of_file() compares lines.
constexpr uint32_t kOpenToTheEnd = UINT32_MAX;
constexpr uint8_t kCtrlZ = 26;

// One domain from the statement that opened it to the one that closed it, in the
// checker's count of lines (which never wraps).
struct DomainSpan {
  DomainType type;
  uint32_t opened;
  uint32_t closed;
  Position at;
  uint32_t silenced;      // the codes silenced on its opening line
  bool labelled = false;  // a label's first definition lies in it: kept when closed
};

struct LabelPlace {
  Position at;
  int64_t domain = kNone;  // the innermost domain around its first definition
};

struct Reference {
  LabelName name;
  Position at;
  uint32_t line;      // the checker's count
  uint16_t code;      // the jump statement
  uint32_t silenced;  // the codes silenced on its line
};

// A reference as a record of the spill store.
bool spill_reference(Spill& spill, const Reference& reference) {
  std::string record(reference.name.begin(), reference.name.end());
  put_u32(&record, reference.at.line);
  put_u32(&record, reference.at.column);
  put_u64(&record, reference.at.line_offset);
  put_u32(&record, reference.at.end_column);
  put_u32(&record, reference.line);
  put_u32(&record, reference.code);
  put_u32(&record, reference.silenced);
  return spill.write(record);
}

constexpr size_t kReferenceRecordBytes = kLabelNameChars + 4 + 4 + 8 + 4 + 4 + 4 + 4;

bool next_reference(Spill& spill, Reference* reference) {
  std::string bytes;
  if (!spill.read(kReferenceRecordBytes, &bytes)) return false;
  std::copy_n(bytes.begin(), kLabelNameChars, reference->name.begin());
  RecordReader reader(std::string_view(bytes).substr(kLabelNameChars));
  uint32_t code = 0;
  const bool read = reader.u32(&reference->at.line) && reader.u32(&reference->at.column) &&
                    reader.u64(&reference->at.line_offset) &&
                    reader.u32(&reference->at.end_column) && reader.u32(&reference->line) &&
                    reader.u32(&code) && reader.u32(&reference->silenced);
  reference->code = static_cast<uint16_t>(code);
  return read;
}

bool before(const Finding& a, const Finding& b) {
  return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
}

// The keyword a message names for a statement code, in full.
const char* keyword_of(uint16_t code) {
  const char* spelling = statement_spelling(code);
  return spelling == nullptr ? "statement" : spelling;
}

// The statement that closes a domain of the type.
const char* closer_of(DomainType type) { return domain_facts(type).closer_spelling; }

// Keeps the trailing blanks of the name. The keys of labels_ and of the undefined set both come
// from here, so equal names give equal keys.
std::string name_text(const LabelName& name) { return std::string(name.begin(), name.end()); }

std::string quoted_name(const LabelName& name) {
  std::string text = name_text(name);
  // For a name of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased and the quotes stand empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return "\"" + text + "\"";
}

std::string number_text(uint32_t value) { return std::to_string(value); }

// A classic '$'-text without its CR LF and '$'.
std::string classic_text(const char* dollar_text) {
  // A null text becomes an empty string. "Syntax error\r\n$" is cut at the CR and gives "Syntax
  // error"; a text without the end mark is returned whole.
  std::string text = dollar_text == nullptr ? "" : dollar_text;
  const size_t end = text.find("\r\n$");
  return end == std::string::npos ? text : text.substr(0, end);
}

// Keeps what the checks report for one line, in order.
class LineFindings : public FindingSink {
 public:
  // Stores a copy instead of acting at once, because finding_of() needs open_ to match the domain
  // stack, and that holds after CHECK_LINE has returned and follow_domains() has run.
  void found(const ::Finding& finding) override { findings.push_back(finding); }
  std::vector<::Finding> findings;
};

class Check {
 public:
  Check(ByteInput& input, const CheckOptions& options, std::vector<uint32_t>* line_starts)
      : options_(options), reader_(input), line_starts_(line_starts) {}

  // The reason the script was not read whole, or "".
  std::string run(FindingConsumer& out);

 private:
  Position here(uint16_t expanded_position) const {
    return at_column(file_column(reader_.line(), piece_, expanded_position));
  }
  // A place on the file's line being read, with the end of the token there.
  Position at_column(uint32_t column) const {
    const std::span<const uint8_t> line = reader_.line();
    const std::string_view text(reinterpret_cast<const char*>(line.data()), line.size());
    return Position{piece_.physical, column, piece_.line_offset, token_end_column(text, column)};
  }
  uint32_t silenced_here() const {
    return options_.suppress ? suppressions_.mask_of(piece_.physical) : 0;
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
  // A finding that stands for one of taviq's, with its text and line number.
  Finding& add_classic(Code code, Position at, std::string message, std::string classic) {
    Finding& finding = add(code, at, std::move(message));
    finding.classic = std::move(classic);
    finding.classic_line = run_counters.lines;
    return finding;
  }
  const DomainSpan& span_of(int64_t id) const { return domains_.at(id); }
  Related domain_note(int64_t id) const {
    const DomainSpan& span = span_of(id);
    return Related{span.at,
                   std::string("the ") + domain_facts(span.type).name + " domain opens here"};
  }
  int64_t innermost() const { return open_.empty() ? kNone : open_.back(); }
  std::string domain_words(int64_t id) const {
    const DomainSpan& span = span_of(id);
    return std::string(domain_facts(span.type).name) + " domain opened on line " +
           number_text(span.at.line);
  }
  void close_domain(int64_t id);

  void check_parsed(uint16_t length);
  void syntax_error(uint16_t position);
  void finding_of(const ::Finding& finding);
  void check_line_itself();
  void read_suppression(bool comment);
  void flush_line();
  bool reference_line(Spill& spill, const std::unordered_set<std::string>& undefined,
                      std::vector<Finding>* found);
  void end_of_file(FindingConsumer& out);

  const CheckOptions& options_;
  SourceReader reader_;
  std::vector<uint32_t>* line_starts_;
  ReaderLine piece_;
  uint32_t line_ = 0;  // the checker's count of taviq's lines
  LineFindings sink_;
  std::vector<Finding> findings_;                    // those of the file's line being read
  Spill line_spill_;                                 // those of the lines before it, in order
  std::unordered_map<int64_t, DomainSpan> domains_;  // the open ones and the labelled ones
  int64_t next_domain_ = 0;
  std::vector<int64_t> open_;  // domains_ key of each open domain
  // First definitions by name, as many as taviq's label table holds.
  std::unordered_map<std::string, LabelPlace> labels_;
  Spill reference_spill_;
  Position transfer_at_;  // the statement that last set the unreachable flag
  Suppressions suppressions_;
  bool lf_reported_ = false;
  std::string error_;
  Reference pending_;  // the reference read ahead of its line's findings
  bool have_pending_ = false;
};

std::string Check::run(FindingConsumer& out) {
  reset_compiler_state();
  reset_checks();
  uint32_t physical = 0;
  while (reader_.next(line_buffer, &piece_)) {
    if (piece_.physical != physical) {
      flush_line();
      if (options_.suppress) suppressions_.forget_before(piece_.physical);
      physical = piece_.physical;
      if (line_starts_ != nullptr) {
        line_starts_->push_back(static_cast<uint32_t>(piece_.line_offset));
      }
    }
    ++line_;
    ++run_counters.lines;
    uint16_t result = 0;

    const bool parsed = options_.parse_cache != nullptr
                            ? options_.parse_cache->parse(line_buffer.data(), tvect.bytes.data(),
                                                          kTvectCapacity, &result)
                            : PARSE_STATEMENT(line_buffer.data(), tvect.bytes.data(),
                                              kTvectCapacity, script_grammar(), 0, &result);
    if (parsed) {
      tvect.length = result;
      const bool comment = tvect_word(0) == kStatementHead && tvect_word(2) == kCommentCode;
      read_suppression(comment);
      check_parsed(result);
    } else {
      tvect.length = 0;
      read_suppression(false);
      syntax_error(result);
    }
    check_line_itself();
    if (!line_spill_.error().empty() || !reference_spill_.error().empty()) break;
  }
  flush_line();
  error_ = !reader_.error().empty()            ? reader_.error()
           : !line_spill_.error().empty()      ? line_spill_.error()
           : !reference_spill_.error().empty() ? reference_spill_.error()
                                               : "";
  if (error_.empty()) end_of_file(out);
  return error_;
}

// The findings of the file's line just read, in column order, without the silenced
// ones, to the line spill.
void Check::flush_line() {
  std::stable_sort(findings_.begin(), findings_.end(), before);
  for (const Finding& finding : findings_) {
    if (options_.suppress && suppressions_.silenced(finding)) continue;
    if (!spill_finding(line_spill_, finding)) break;
  }
  findings_.clear();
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
  // A misspelt keyword or SET option, on a line read from its start.
  const std::span<const uint8_t> line = reader_.line();
  const std::string_view text(reinterpret_cast<const char*>(line.data()), line.size());
  const std::optional<SpellingFix> fix =
      info.hint != nullptr && piece_.start == 0 ? suggest_spelling(text) : std::nullopt;
  if (!fix) {
    add_classic(info.code, here(position), message, classic_of(FindingKind::kSyntaxError).text);
    return;
  }
  Finding& finding =
      add_classic(info.code, here(position),
                  fill_message(info.hint, {{"message", message}, {"suggestion", fix->replacement}}),
                  classic_of(FindingKind::kSyntaxError).text);
  const std::string_view word = text.substr(fix->start, fix->length);
  finding.fixes.push_back(Fix{
      "replace '" + std::string(word) + "' with '" + fix->replacement + "'",
      Position{piece_.physical, fix->start + 1, piece_.line_offset, fix->start + fix->length + 1},
      fix->replacement});
}

// What the line itself says beyond the checks: its line end and its length.
void Check::check_line_itself() {
  if (piece_.lone_lf && !lf_reported_) {
    lf_reported_ = true;
    add(Code::TQ501, at_column(piece_.end + 1),
        fill_message(code_info(Code::TQ501).message,
                     {{"file", shell_word(options_.display_name)}}));
  }
  // (An LF in the line's bytes is the one before its CR: the line ends there.)
  const std::span<const uint8_t> line = reader_.line();
  if (piece_.cut && piece_.end < line.size() && line[piece_.end] != '\n') {
    add(Code::TQ502, at_column(piece_.end + 1), code_info(Code::TQ502).message);
  }
}

// A disable comment: a comment line's for the next line, a trailing one's for this
// line, read before the line's checks so that what they keep for the end of the
// file (its jumps, the domain it opens) is silenced too.
void Check::read_suppression(bool comment) {
  const std::span<const uint8_t> text(line_buffer.data(), kReaderLineChars);
  const std::vector<CommentFault> faults = comment
                                               ? suppressions_.read_comment(text, piece_.physical)
                                               : suppressions_.read_trailing(text, piece_.physical);
  for (const CommentFault& fault : faults) {
    const CodeInfo& info = code_info(Code::TQ503);
    add(Code::TQ503, here(comment ? 0 : fault.position),
        fault.malformed ? info.alternate : fill_message(info.message, {{"code", fault.code}}));
  }
}

// A closed domain is kept only when a label's first definition lies in it, for the
// jumps into it.
void Check::close_domain(int64_t id) {
  const auto span = domains_.find(id);
  if (span == domains_.end()) return;
  if (span->second.labelled) {
    span->second.closed = line_;
  } else {
    domains_.erase(span);
  }
}

// The line's findings and events in the order the checks made them: the events keep
// the open domains and the last transfer of control in step with the checks'.
void Check::finding_of(const ::Finding& finding) {
  const std::string classic = classic_text(FINDING_MESSAGE(finding));
  switch (finding.kind) {
    case FindingKind::kDomainOpened:
      open_.push_back(next_domain_);
      domains_.emplace(next_domain_++, DomainSpan{finding.domain.type, line_, kOpenToTheEnd,
                                                  here(0), silenced_here()});
      break;
    case FindingKind::kDomainClosed:
      if (!open_.empty()) {
        close_domain(open_.back());
        open_.pop_back();
      }
      break;
    case FindingKind::kFlowEnded:
      transfer_at_ = here(0);
      break;
    case FindingKind::kLabelDefined:
      // taviq's table holds no more names than this; neither does the checker.
      if (labels_.size() < kLabelCapacity &&
          labels_.emplace(name_text(finding.label), LabelPlace{here(0), innermost()}).second &&
          innermost() != kNone) {
        domains_.at(innermost()).labelled = true;
      }
      break;
    case FindingKind::kLabelReferenced:
      (void)spill_reference(
          reference_spill_,
          Reference{finding.label, here(label_column(line_buffer.data(), finding.label)), line_,
                    finding.statement_code, silenced_here()});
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
      add_classic(Code::TQ301, here(0),
                  fill_message(code_info(Code::TQ301).message,
                               {{"keyword", keyword_of(finding.statement_code)},
                                {"domain", domain_words(innermost())},
                                {"closer", closer_of(span_of(innermost()).type)}}),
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

// The findings of the jumps of the next line that has any: to a label taviq lists
// as undefined, or into a domain from outside it; in column order, without the
// silenced ones. False when no reference is left.
bool Check::reference_line(Spill& spill, const std::unordered_set<std::string>& undefined,
                           std::vector<Finding>* found) {
  found->clear();
  while (found->empty()) {
    if (!have_pending_ && !next_reference(spill, &pending_)) return false;
    have_pending_ = false;
    const uint32_t line = pending_.at.line;
    for (;;) {
      const Reference& reference = pending_;
      const std::string name = name_text(reference.name);
      const size_t before_count = found->size();
      if (undefined.count(name) != 0) {
        Finding finding;
        finding.code = Code::TQ201;
        finding.severity = code_info(Code::TQ201).severity;
        finding.at = reference.at;
        finding.message =
            fill_message(code_info(Code::TQ201).message, {{"label", quoted_name(reference.name)}});
        ::Finding listed_as{FindingKind::kUndefinedLabel};
        listed_as.label = reference.name;
        finding.classic = classic_text(FINDING_MESSAGE(listed_as));
        found->push_back(std::move(finding));
      } else if (const auto place = labels_.find(name);
                 place != labels_.end() && place->second.domain != kNone) {
        const DomainSpan& span = span_of(place->second.domain);
        if (!(span.opened < reference.line && reference.line < span.closed)) {
          Finding finding;
          finding.code = Code::TQ204;
          finding.severity = code_info(Code::TQ204).severity;
          finding.at = reference.at;
          finding.message = fill_message(code_info(Code::TQ204).message,
                                         {{"keyword", keyword_of(reference.code)},
                                          {"domain", domain_words(place->second.domain)},
                                          {"label", quoted_name(reference.name)},
                                          {"line", number_text(place->second.at.line)}});
          finding.related.push_back(
              Related{place->second.at, "label " + quoted_name(reference.name)});
          finding.related.push_back(domain_note(place->second.domain));
          found->push_back(std::move(finding));
        }
      }
      if (found->size() > before_count && options_.suppress &&
          (reference.silenced & (1u << static_cast<uint32_t>(found->back().code))) != 0) {
        found->pop_back();
      }
      if (!next_reference(spill, &pending_)) break;
      if (pending_.at.line != line) {
        have_pending_ = true;
        break;
      }
    }
    std::stable_sort(found->begin(), found->end(), before);
  }
  return true;
}

// taviq's end-of-run listings as findings: each jump to a label it lists as
// undefined, each domain still open at its opening line; and each jump into a
// domain from outside it. They go to out merged with the lines' findings, as one
// stable sort by place of the lines' findings, the open domains and the jumps.
void Check::end_of_file(FindingConsumer& out) {
  LineFindings listed;
  LIST_UNDEFINED_LABELS(listed);
  LIST_INCOMPLETE_DOMAINS(listed);  // innermost first; empties the stack
  std::unordered_set<std::string> undefined;
  std::vector<Finding> unclosed;
  for (const ::Finding& finding : listed.findings) {
    const std::string classic = classic_text(FINDING_MESSAGE(finding));
    if (finding.kind == FindingKind::kUndefinedLabel) {
      undefined.insert(name_text(finding.label));
    } else if (finding.kind == FindingKind::kIncompleteDomain && !open_.empty()) {
      const DomainSpan span = span_of(open_.back());
      open_.pop_back();
      if (options_.suppress && (span.silenced & (1u << static_cast<uint32_t>(Code::TQ304))) != 0) {
        continue;
      }
      Finding unclosed_domain;
      unclosed_domain.code = Code::TQ304;
      unclosed_domain.severity = code_info(Code::TQ304).severity;
      unclosed_domain.at = span.at;
      unclosed_domain.message = fill_message(code_info(Code::TQ304).message,
                                             {{"domain", domain_facts(finding.domain.type).listed},
                                              {"closer", closer_of(finding.domain.type)}});
      unclosed_domain.classic = classic;
      unclosed.push_back(std::move(unclosed_domain));
    }
  }
  std::stable_sort(unclosed.begin(), unclosed.end(), before);
  if (!line_spill_.rewind() || !reference_spill_.rewind()) {
    error_ = line_spill_.error() + reference_spill_.error();
    return;
  }
  Finding from_lines;
  bool broken = false;
  bool have_line = next_finding(line_spill_, &from_lines, &broken);
  std::vector<Finding> jumps;
  size_t jump_at = 0;
  bool have_jumps = reference_line(reference_spill_, undefined, &jumps);
  size_t unclosed_at = 0;
  for (;;) {
    const Finding* first = have_line ? &from_lines : nullptr;
    int from = 0;
    if (unclosed_at < unclosed.size() &&
        (first == nullptr || before(unclosed[unclosed_at], *first))) {
      first = &unclosed[unclosed_at];
      from = 1;
    }
    if (have_jumps && (first == nullptr || before(jumps[jump_at], *first))) {
      first = &jumps[jump_at];
      from = 2;
    }
    if (first == nullptr) break;
    // A file-wide disable comment may come after the findings it silences.
    if (!options_.suppress || !suppressions_.silenced_in_file(first->code)) out.take(*first);
    if (from == 0) {
      have_line = next_finding(line_spill_, &from_lines, &broken);
    } else if (from == 1) {
      ++unclosed_at;
    } else if (++jump_at == jumps.size()) {
      jump_at = 0;
      have_jumps = reference_line(reference_spill_, undefined, &jumps);
    }
  }
  if (broken) error_ = "a temporary file was damaged";
  if (!line_spill_.error().empty()) error_ = line_spill_.error();
  if (!reference_spill_.error().empty()) error_ = reference_spill_.error();
}

}  // namespace

namespace {

class Collect : public FindingConsumer {
 public:
  explicit Collect(std::vector<Finding>* findings) : findings_(findings) {}
  void take(const Finding& finding) override { findings_->push_back(finding); }

 private:
  std::vector<Finding>* findings_;
};

}  // namespace

CheckResult check_script(std::span<const uint8_t> source, const CheckOptions& options) {
  CheckResult result;
  MemoryInput input(source);
  Collect collect(&result.findings);
  Check check(input, options, &result.line_starts);
  result.error = check.run(collect);
  if (!result.error.empty()) result.findings.clear();
  return result;
}

std::string check_input(ByteInput& input, const CheckOptions& options, FindingConsumer& out) {
  Check check(input, options, nullptr);
  return check.run(out);
}

// The view points into source and is good as long as those bytes are. The result must come from
// the same bytes, since its offsets are used without a check against the size.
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
