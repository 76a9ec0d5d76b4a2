// Diagnostics and the run summary. Messages are '$'-strings that hold their own
// CR LF, e.g. "WARNING: Duplicate label\r\n$". In the statement loop each message
// carries the line prefix, the echo of the line and a caret line.
#pragma once

#include <cstdint>

#include "checks/findings.h"

// The message; in the loop with prefix, echo and a caret under caret_column (no
// caret line from column 256 on). Counts nothing.
void REPORT_MESSAGE(const char* dollar_message, uint16_t caret_column);
// Counts a syntax error, then REPORT_MESSAGE.
void REPORT_SYNTAX_ERROR(const char* dollar_message, uint16_t caret_column);
// Counts a semantic warning, then REPORT_MESSAGE with the caret at column 0.
void REPORT_WARNING(const char* dollar_message);
// A finding in its classic text: a syntax error with its caret and reason line, the
// others as warnings or syntax errors with the caret at column 0, the overlap's
// "Current domain" line after its warning, and the end-of-run listings printed
// directly (an undefined label counted as a warning). Events print nothing.
void REPORT_FINDING(const Finding& finding);
// The sink that hands each finding to REPORT_FINDING.
FindingSink& classic_findings();

// The sink the statement loop and END_OF_RUN_CHECKS report to: classic_findings()
// unless a front end has put its own in place. A sink put in place gets every
// finding instead: nothing is printed for them and nothing is counted.
FindingSink& run_findings();
class ScopedFindings {
 public:
  explicit ScopedFindings(FindingSink& sink);
  ~ScopedFindings();
  ScopedFindings(const ScopedFindings&) = delete;
  ScopedFindings& operator=(const ScopedFindings&) = delete;

 private:
  FindingSink* previous_;
};

// The reason line of a failed parse by the first TVECT byte, a '$'-string.
[[nodiscard]] const char* parse_failure_text(uint8_t reason);
// Prints the reason of the failed parse in the TVECT.
void PARSE_FAILURE_REASON();
void END_OF_RUN_CHECKS();
void RUN_SUMMARY();
