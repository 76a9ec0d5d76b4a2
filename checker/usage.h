// The help text of taviq-check, shared by the program and its generated docs.
#pragma once

namespace checker {

// The adjacent literals join into one NUL-terminated array, so each printed line needs its own \n;
// the last one has it too, and a printer need not add a line break. The text is plain literals
// with nothing tying it to the code it describes: a change to the comment syntax that
// Suppressions::read_comment() accepts, or to the options and exit statuses, must be made here by
// hand as well.
inline constexpr char kUsage[] =
    "Usage: taviq-check [OPTION]... FILE...\n"
    "Check taviq scripts and report what taviq would find, and more, in the form of\n"
    "Unix linters. Each FILE is checked on its own, as a fresh taviq run would check\n"
    "it; with FILE -, standard input is read.\n"
    "\n"
    "  -f, --format=FORMAT    gcc (the default): FILE:LINE:COLUMN: SEVERITY: MESSAGE [CODE]\n"
    "                         on standard error, with the line and a caret below when\n"
    "                         standard error is a terminal (in colour unless NO_COLOR\n"
    "                         is set); json or sarif: one document for the run on\n"
    "                         standard output (sarif is SARIF 2.1.0)\n"
    "  -S, --severity=LEVEL   report only findings at or above LEVEL: error, warning\n"
    "                         or note (the default: every finding)\n"
    "      --lsp              serve the Language Server Protocol on standard input and\n"
    "                         output, for editors (see docs/editors.md)\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "A comment line \"* taviq-check: disable=TQ101,TQ205\" silences those codes on the\n"
    "line right after it. The codes are listed in docs/taviq-check.md.\n"
    "\n"
    "Exit status: 0 nothing at or above LEVEL was found, 1 something was, 2 a file\n"
    "could not be read or the command line is wrong.\n";

}  // namespace checker
