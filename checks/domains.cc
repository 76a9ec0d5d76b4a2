// The domain stack of the block statements (IF/ELSE/ENDI, DO/UNTI, WHIL/ENDW,
// FOR/ENDF, SWIT/CASE/DEFA/ENDC/ENDS) and the per-statement dispatch that also
// drives the label references and the unreachable marking of labels.cc.
#include <algorithm>
#include <iterator>

#include "checks/checks.h"
#include "checks/domain_action.h"
#include "checks/tvect_walk.h"

using checks_detail::domain_action;
using checks_detail::DomainAction;
using checks_detail::finding_on;
using checks_detail::kEndsFlow;
using checks_detail::kJumps;
using checks_detail::kOpens;

std::array<DomainEntry, kDomainCapacity> domain_stack;
uint16_t domain_depth = 0;

namespace {

// The most domains open at once since the reset: the reset clears only those entries.
uint16_t domain_high_water = 0;

DomainType innermost_type() { return domain_stack[domain_depth - 1].type; }

void pop_domain() {
  if (domain_depth > 0) --domain_depth;
}

// Records the domain while there is room, and tells so.
void push_domain(DomainType type, const ParsedLine& line, FindingSink& sink) {
  if (domain_depth >= kDomainCapacity) return;
  domain_stack[domain_depth] = DomainEntry{type, line.number};
  ++domain_depth;
  if (domain_depth > domain_high_water) domain_high_water = domain_depth;
  Finding opened = finding_on(FindingKind::kDomainOpened, line);
  opened.in_domain = true;
  opened.domain = domain_stack[domain_depth - 1];
  sink.found(opened);
}

// Closes the innermost domain, which the caller has seen open, and tells so.
void close_innermost(const ParsedLine& line, FindingSink& sink) {
  Finding closed = finding_on(FindingKind::kDomainClosed, line);
  closed.in_domain = true;
  closed.domain = domain_stack[domain_depth - 1];
  --domain_depth;
  sink.found(closed);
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
  push_domain(type, line, sink);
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

// The stack's usual steps are done here; the findings go through the steps of
// checks.h.
void checks_detail::act_on_domains(const DomainAction& action, const ParsedLine& line,
                                   FindingSink& sink) {
  if (action.need != 0) {
    if (domain_depth == 0) {
      static_cast<void>(CHECK_DOMAIN_OPEN(line, sink));
      return;
    }
    if ((action.need & domain_bit(innermost_type())) == 0) {
      REPORT_OVERLAP(line, sink);
      return;
    }
    if (action.closes != 0) close_innermost(line, sink);
  }
  if ((action.flags & kOpens) != 0) {
    if (domain_depth < kDomainNestingLimit) {
      push_domain(action.opened, line, sink);
    } else {
      PUSH_DOMAIN(action.opened, line, sink);
    }
  }
  if ((action.flags & kJumps) != 0) CHECK_LABEL_REFERENCE(line, sink);
  if ((action.flags & kEndsFlow) != 0) MARK_UNREACHABLE(line, sink);
}

// Acts by the statement's role in the catalogue: the domain it needs innermost and
// closes or keeps, the one it opens, the label it names, the transfer it makes. Codes
// the catalogue gives no role, among them the one-line IF and the assignments, are
// left alone.
void CHECK_DOMAINS(const ParsedLine& line, FindingSink& sink) {
  uint16_t code = 0;
  if (!checks_detail::statement_code(line.tvect, &code)) return;
  const DomainAction& action = domain_action(code);
  if (action.need != 0 || action.flags != 0) checks_detail::act_on_domains(action, line, sink);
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

// Entries above the high-water mark were never written since the last reset.
void reset_domains() {
  std::fill_n(domain_stack.begin(), domain_high_water, DomainEntry{});
  domain_high_water = 0;
  domain_depth = 0;
}
