// The checks of one parsed line in their fixed order, and the reset of all the
// checks' tables.
#include "checks/checks.h"

#include "checks/domain_action.h"
#include "checks/tvect_walk.h"
#include "grammar/statements.h"

void CHECK_LINE(const ParsedLine& line, FindingSink& sink) {
  uint16_t code = 0;
  if (!checks_detail::statement_code(line.tvect, &code) || code == kComment) return;
  if (code == kLabel) {
    CHECK_LABEL_DEFINITION(line, sink);
    unreachable_flag = 0;
    return;
  }
  if (unreachable_flag != 0) CHECK_REACHABLE(line, sink);
  if (checks_detail::has_domain_action(code)) CHECK_DOMAINS(line, sink);
  CHECK_VARIABLES(line, sink);
}

void reset_checks() {
  reset_labels();
  reset_domains();
  reset_variables();
}
