// The domain stack of the block statements (IF/ELSE/ENDI, DO/UNTI, WHIL/ENDW,
// FOR/ENDF, SWIT/CASE/DEFA/ENDC/ENDS) and the per-statement dispatch that also
// drives the label references and the unreachable marking of labels.cc.
#include "checks/checks.h"
#include "checks/message_text.h"
#include "checks/statement_codes.h"
#include "checks/tvect_walk.h"
#include "compiler/messages.h"
#include "compiler/state.h"
#include "library/dos.h"

using checks_detail::MessageText;

std::array<DomainEntry, kDomainCapacity> domain_stack;
uint16_t domain_depth = 0;

namespace {

MessageText message;

DomainType innermost_type() { return domain_stack[domain_depth - 1].type; }

void pop_domain() {
  if (domain_depth > 0) --domain_depth;
}

// A closer: pops the innermost domain when it is of one of the two types (give
// the same type twice for one), or reports the overlap and leaves the stack.
void close_domain(DomainType first, DomainType second) {
  if (!CHECK_DOMAIN_OPEN()) return;
  if (innermost_type() == first || innermost_type() == second) {
    pop_domain();
  } else {
    REPORT_OVERLAP();
  }
}

// CASE and DEFA open a CASE domain directly inside a SWITCH.
void open_case() {
  if (!CHECK_DOMAIN_OPEN()) return;
  if (innermost_type() == DomainType::SWITCH) {
    PUSH_DOMAIN(DomainType::CASE);
  } else {
    REPORT_OVERLAP();
  }
}

}  // namespace

// Past 100 open domains nothing more is recorded, so later closers pop the
// domains below.
void PUSH_DOMAIN(DomainType type) {
  if (domain_depth >= kDomainNestingLimit) {
    REPORT_WARNING("WARNING: DO/FOR/IF/SWITCH/WHILE stack overflow\r\n$");
  }
  if (domain_depth < kDomainCapacity) {
    domain_stack[domain_depth] = DomainEntry{type, run_counters.lines};
    ++domain_depth;
  }
}

bool CHECK_DOMAIN_OPEN() {
  if (domain_depth > 0) return true;
  REPORT_WARNING("WARNING: DO/FOR/IF/SWITCH/WHILE stack underflow\r\n$");
  return false;
}

// The detail line is printed directly and counts nothing.
void REPORT_OVERLAP() {
  REPORT_WARNING("WARNING: Overlapped domain\r\n$");
  if (domain_depth == 0) return;
  const DomainEntry& innermost = domain_stack[domain_depth - 1];
  DOS_STRING_OUT(message.add(".......  Current domain is ")
                     .add(checks_detail::domain_word(innermost.type))
                     .add(" starting: ")
                     .add_line_number(innermost.start_line)
                     .finish());
}

// Acts by the statement code; every code not named here, among them the one-line
// IF and the assignments, is left alone.
void CHECK_DOMAINS() {
  uint16_t code = 0;
  if (!checks_detail::statement_code(&code)) return;
  switch (code) {
    case kIf:
      PUSH_DOMAIN(DomainType::IF);
      break;
    case kElse:
      if (!CHECK_DOMAIN_OPEN()) break;
      if (innermost_type() == DomainType::IF) {
        pop_domain();
        PUSH_DOMAIN(DomainType::ELSE);
      } else {
        REPORT_OVERLAP();
      }
      break;
    case kElseWithStatement:  // completes the IF; the statement after it is not examined
      close_domain(DomainType::IF, DomainType::IF);
      break;
    case kEndi:
      close_domain(DomainType::IF, DomainType::ELSE);
      break;
    case kDo:
      PUSH_DOMAIN(DomainType::DO);
      break;
    case kUnti:
      close_domain(DomainType::DO, DomainType::DO);
      break;
    case kWhil:
      PUSH_DOMAIN(DomainType::WHILE);
      break;
    case kEndw:
      close_domain(DomainType::WHILE, DomainType::WHILE);
      break;
    case kFor:
      PUSH_DOMAIN(DomainType::FOR);
      break;
    case kEndf:
      close_domain(DomainType::FOR, DomainType::FOR);
      break;
    case kSwit:
      PUSH_DOMAIN(DomainType::SWITCH);
      break;
    case kEnds:
      close_domain(DomainType::SWITCH, DomainType::SWITCH);
      break;
    case kCase:
    case kDefa:
      open_case();
      break;
    case kEndc:
      close_domain(DomainType::CASE, DomainType::CASE);
      break;
    case kGoto:
      CHECK_LABEL_REFERENCE();
      MARK_UNREACHABLE();
      break;
    case kGosu:
    case kOn:
    case kWope:
      CHECK_LABEL_REFERENCE();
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

// Innermost first; these lines count nothing.
void LIST_INCOMPLETE_DOMAINS() {
  while (domain_depth > 0) {
    const DomainEntry& innermost = domain_stack[domain_depth - 1];
    DOS_STRING_OUT(message.add("WARNING: Incomplete ")
                       .add(checks_detail::incomplete_word(innermost.type))
                       .add(" domain starting: ")
                       .add_line_number(innermost.start_line)
                       .finish());
    pop_domain();
  }
}
