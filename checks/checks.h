// Semantic checks on a parsed line's TVECT: labels and unreachable statements,
// control-structure domains, variable numbers; and their end-of-run listings.
// They read the compiler's TVECT and line counter and report through messages.h.
#pragma once

#include <cstdint>

// Labels.
void CHECK_LABEL_DEFINITION();  // line with statement code 0
void CHECK_LABEL_REFERENCE();   // GOTO, GOSU, ON, WOPE
void MARK_UNREACHABLE();
void LIST_UNDEFINED_LABELS();
// Set after an unconditional transfer outside every domain; the statement loop
// tests and clears it.
extern uint8_t unreachable_flag;

// Domains.
void CHECK_DOMAINS();  // every statement line
void LIST_INCOMPLETE_DOMAINS();

// Variables.
void CHECK_VARIABLES();  // every statement line
void REPORT_VARIABLES();

// Back to the state at program start (the label table, domain stack and usage
// tables emptied, the flag cleared); the compiler calls it before every run.
void reset_checks();
