// Variable number checks and the usage report.
#include "checks/checks.h"

void CHECK_VARIABLES() {}
void REPORT_VARIABLES() {}
void reset_checks() { unreachable_flag = 0; }
