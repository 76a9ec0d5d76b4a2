// The whole taviq program as one call, on whatever host is in place.
#pragma once

// Runs one program run: the banner "TAVIQ Rel 1.1 ", the DOS version check, the
// command tail from DOS_COMMAND_TAIL(), the statement loop, the end-of-run checks
// and the summary, and the closing line "End of TAVIQ run." between two line
// breaks. A tail of --HELP or --VERSION alone, naming no file, prints the usage text
// or the version line after the banner and gives 0 without the closing line. Every static state is
// reset first (reset_program_state), so it can run many times in one process. Gives the exit code
// (0, or 1 after syntax errors or semantic warnings) instead of ending the process.
int taviq_main();

// Back to the state at program start: every file that keeps static state has its own
// reset, and this is the one place that calls them all.
void reset_program_state();
