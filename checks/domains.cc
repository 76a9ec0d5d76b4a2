// Control-structure domains: the domain stack and its checks.
#include "checks/checks.h"

void CHECK_DOMAINS() {}
void LIST_INCOMPLETE_DOMAINS() {}
