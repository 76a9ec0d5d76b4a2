// The domain stack of the block statements (IF/ELSE/ENDI, DO/UNTI, WHIL/ENDW,
// FOR/ENDF, SWIT/CASE/DEFA/ENDC/ENDS) and the per-statement dispatch that also
// drives the label references and the unreachable marking of labels.cc.
#include "checks/checks.h"
#include "checks/statement_codes.h"
#include "checks/tvect_walk.h"

using checks_detail::finding_on;

std::array<DomainEntry, kDomainCapacity> domain_stack;
uint16_t domain_depth = 0;

namespace {

DomainType innermost_type() { return domain_stack[domain_depth - 1].type; }

void pop_domain() {
  if (domain_depth > 0) --domain_depth;
}

// A closer: pops the innermost domain when it is of one of the two types (give
// the same type twice for one), or reports the overlap and leaves the stack.
void close_domain(DomainType first, DomainType second, const ParsedLine& line, FindingSink& sink) {
  if (!CHECK_DOMAIN_OPEN(line, sink)) return;
  if (innermost_type() == first || innermost_type() == second) {
    pop_domain();
  } else {
    REPORT_OVERLAP(line, sink);
  }
}

// CASE and DEFA open a CASE domain directly inside a SWITCH.
void open_case(const ParsedLine& line, FindingSink& sink) {
  if (!CHECK_DOMAIN_OPEN(line, sink)) return;
  if (innermost_type() == DomainType::SWITCH) {
    PUSH_DOMAIN(DomainType::CASE, line, sink);
  } else {
    REPORT_OVERLAP(line, sink);
  }
}

}  // namespace

// Past 100 open domains nothing more is recorded, so later closers pop the
// domains below.
void PUSH_DOMAIN(DomainType type, const ParsedLine& line, FindingSink& sink) {
  if (domain_depth >= kDomainNestingLimit) {
    Finding overflow = finding_on(FindingKind::kDomainOverflow, line);
    overflow.depth = domain_depth;
    sink.found(overflow);
  }
  if (domain_depth < kDomainCapacity) {
    domain_stack[domain_depth] = DomainEntry{type, line.number};
    ++domain_depth;
  }
}

bool CHECK_DOMAIN_OPEN(const ParsedLine& line, FindingSink& sink) {
  if (domain_depth > 0) return true;
  sink.found(finding_on(FindingKind::kDomainUnderflow, line));
  return false;
}

void REPORT_OVERLAP(const ParsedLine& line, FindingSink& sink) {
  Finding overlap = finding_on(FindingKind::kOverlappedDomain, line);
  if (domain_depth > 0) {
    overlap.in_domain = true;
    overlap.domain = domain_stack[domain_depth - 1];
  }
  sink.found(overlap);
}

// Acts by the statement code; every code not named here, among them the one-line
// IF and the assignments, is left alone.
void CHECK_DOMAINS(const ParsedLine& line, FindingSink& sink) {
  uint16_t code = 0;
  if (!checks_detail::statement_code(line.tvect, &code)) return;
  switch (code) {
    case kIf:
      PUSH_DOMAIN(DomainType::IF, line, sink);
      break;
    case kElse:
      if (!CHECK_DOMAIN_OPEN(line, sink)) break;
      if (innermost_type() == DomainType::IF) {
        pop_domain();
        PUSH_DOMAIN(DomainType::ELSE, line, sink);
      } else {
        REPORT_OVERLAP(line, sink);
      }
      break;
    case kElseWithStatement:  // completes the IF; the statement after it is not examined
      close_domain(DomainType::IF, DomainType::IF, line, sink);
      break;
    case kEndi:
      close_domain(DomainType::IF, DomainType::ELSE, line, sink);
      break;
    case kDo:
      PUSH_DOMAIN(DomainType::DO, line, sink);
      break;
    case kUnti:
      close_domain(DomainType::DO, DomainType::DO, line, sink);
      break;
    case kWhil:
      PUSH_DOMAIN(DomainType::WHILE, line, sink);
      break;
    case kEndw:
      close_domain(DomainType::WHILE, DomainType::WHILE, line, sink);
      break;
    case kFor:
      PUSH_DOMAIN(DomainType::FOR, line, sink);
      break;
    case kEndf:
      close_domain(DomainType::FOR, DomainType::FOR, line, sink);
      break;
    case kSwit:
      PUSH_DOMAIN(DomainType::SWITCH, line, sink);
      break;
    case kEnds:
      close_domain(DomainType::SWITCH, DomainType::SWITCH, line, sink);
      break;
    case kCase:
    case kDefa:
      open_case(line, sink);
      break;
    case kEndc:
      close_domain(DomainType::CASE, DomainType::CASE, line, sink);
      break;
    case kGoto:
      CHECK_LABEL_REFERENCE(line, sink);
      MARK_UNREACHABLE();
      break;
    case kGosu:
    case kOn:
    case kWope:
      CHECK_LABEL_REFERENCE(line, sink);
      break;
    case kRetu:
    case kFret:
    case kAcce:
    case kExec:
    case kExit:
    case kBye:
    case kTerm:
    case kConn:
    case kQuit:
      MARK_UNREACHABLE();
      break;
    default:
      break;
  }
}

// Innermost first.
void LIST_INCOMPLETE_DOMAINS(FindingSink& sink) {
  while (domain_depth > 0) {
    Finding incomplete{FindingKind::kIncompleteDomain};
    incomplete.in_domain = true;
    incomplete.domain = domain_stack[domain_depth - 1];
    sink.found(incomplete);
    pop_domain();
  }
}

void reset_domains() {
  domain_stack.fill(DomainEntry{});
  domain_depth = 0;
}
