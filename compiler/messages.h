// Diagnostics and the run summary. Messages are '$'-strings that hold their own
// CR LF, e.g. "WARNING: Duplicate label\r\n$".
#pragma once

void REPORT_MESSAGE(const char* dollar_message);
void REPORT_SYNTAX_ERROR(const char* dollar_message);  // caller sets caret_column first
void REPORT_WARNING(const char* dollar_message);       // caret column 0
void PARSE_FAILURE_REASON();
void END_OF_RUN_CHECKS();
void RUN_SUMMARY();
