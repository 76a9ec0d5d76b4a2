// The classic console text of each finding, as taviq prints it: '$'-strings that hold
// their own CR LF. Whether a text gets the line prefix is the printer's choice.
#pragma once

#include "checks/findings.h"

// The message ("WARNING: Duplicate label\r\n$"), or null for an event. It stays in a
// static buffer until the next call.
[[nodiscard]] const char* FINDING_MESSAGE(const Finding& finding);
// The line that follows the message, uncounted and never prefixed: for an overlap
// ".......  Current domain is DO starting:     2\r\n$"; null for every other kind.
[[nodiscard]] const char* FINDING_DETAIL(const Finding& finding);
