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
  const checks_detail::DomainAction& action = checks_detail::domain_action(code);
  if (action.need != 0 || action.flags != 0) checks_detail::act_on_domains(action, line, sink);
  if (line.tvect.size() >= checks_detail::kVariableTokenSize) CHECK_VARIABLES(line, sink);
}

void reset_checks() {
  reset_labels();
  reset_domains();
  reset_variables();
}
