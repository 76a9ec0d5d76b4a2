// Program start for the checks: every table empty, the flag clear.
#include "checks/checks.h"

void reset_checks() {
  label_table.fill(LabelEntry{});
  label_count = 0;
  label_name.fill(' ');
  unreachable_flag = 0;
  domain_stack.fill(DomainEntry{});
  domain_depth = 0;
  numeric_used.fill(0);
  string_used.fill(0);
  dynamic_used.fill(0);
}
