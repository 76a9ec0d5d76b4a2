// The help text of taviq-check, shared by the program and its generated docs; {docs}
// stands for the installed docs folder (checker/explain.h).
#pragma once

namespace checker {

// Holds the whole help text as one string constant, built from adjacent literals that the language
// joins without a separator, so each output line needs its own \n. Being inline, it can be
// included by several sources and still be one object. The {docs} mark is plain text inside it, so
// whoever prints the text has to substitute the folder first. The text also states behaviour that
// is coded elsewhere, such as the directive forms read by Suppressions, the option names and the
// exit statuses, so a change to any of those needs a matching change here. Option descriptions are
// aligned by spaces within the literals.
inline constexpr char kUsage[] =
    "Usage: taviq-check [OPTION]... FILE...\n"
    "  or:  taviq-check --explain CODE\n"
    "Check taviq scripts and report what taviq would find, and more, in the form of\n"
    "Unix linters. Each FILE is checked on its own, as a fresh taviq run would check\n"
    "it; with FILE -, standard input is read.\n"
    "\n"
    "  -f, --format=FORMAT    gcc (the default): FILE:LINE:COLUMN: SEVERITY: MESSAGE [CODE]\n"
    "                         on standard error, with the line and a caret below when\n"
    "                         standard error is a terminal (see --caret); json or\n"
    "                         sarif: one document for the run on standard output\n"
    "                         (sarif is SARIF 2.1.0)\n"
    "  -S, --severity=LEVEL   report only findings at or above LEVEL: error, warning\n"
    "                         or note (the default: every finding)\n"
    "  -e, --exclude=CODE[,CODE]...\n"
    "                         report none of these codes\n"
    "      --caret=WHEN       show the line and ^~~~ under the finding: auto (when\n"
    "                         standard error is a terminal or --color=always), always\n"
    "                         or never\n"
    "      --color=WHEN       colour the gcc form: auto (on a terminal, unless NO_COLOR\n"
    "                         is set or TERM is dumb), always or never\n"
    "      --explain=CODE     explain a code: what it means, why it matters, an\n"
    "                         example, the fix and how to silence it\n"
    "      --lsp              serve the Language Server Protocol on standard input and\n"
    "                         output, for editors (see docs/editors.md)\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "A comment \"taviq-check: disable=TQ101,TQ205\" on a * or ; comment line silences\n"
    "those codes on the line after it, at the end of a line after ; on that line;\n"
    "\"taviq-check: disable-file=TQ205\" in the whole file. A file .taviq-check in the\n"
    "script's folder or the nearest one above it may set \"exclude = CODE,...\" and\n"
    "\"severity = LEVEL\"; the command line wins over it.\n"
    "\n"
    "The codes are explained in {docs}/taviq-check.md.\n"
    "\n"
    "Exit status: 0 nothing at or above LEVEL was found, 1 something was, 2 a file\n"
    "could not be read or the command line or a .taviq-check file is wrong.\n";

}  // namespace checker
