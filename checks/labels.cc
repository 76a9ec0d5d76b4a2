// Label table, label definitions and references, unreachable statements.
#include "checks/checks.h"

uint8_t unreachable_flag = 0;

void CHECK_LABEL_DEFINITION() {}
void CHECK_LABEL_REFERENCE() {}
void MARK_UNREACHABLE() {}
void LIST_UNDEFINED_LABELS() {}
