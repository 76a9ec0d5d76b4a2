# Reads a program's help text on standard input, or the OPTIONS section of a man
# page source (sourced by the man page and completion checks). An option line starts with the option, after blanks; its names
# are the words of the option column, up to the first two blanks in a row.

# The option column of each option line.
option_columns() {
  tr -d '\r' | sed -n 's/^[[:space:]]\{1,\}\([-/][^[:space:]].*\)$/\1/p' | sed 's/  .*//'
}

# Every option name, one a line, sorted.
help_options() {
  option_columns | grep -oE '(^|[ ,|[])(--?[A-Za-z0-9?][A-Za-z0-9-]*|/[A-Za-z0-9?])' |
    sed 's/^[ ,|[]//' | sort -u
}

# The options that take a file or a path ("-e, --exceptions FILE"), one name a line.
file_options() {
  option_columns | grep -E '[ =](FILE|PATH|DIR)\]?$' | grep -oE '(^|[ ,])--?[A-Za-z0-9][A-Za-z0-9-]*' |
    sed 's/^[ ,]//' | sort -u
}

# The options a man page source documents: each option paragraph of its OPTIONS
# section starts with its names in bold, at the line start.
page_options() {
  sed -n '/^# OPTIONS/,/^# /p' "$1" | grep -E '^\*[-/]' |
    grep -oE '\*(--?[A-Za-z0-9?][A-Za-z0-9-]*|/[A-Za-z0-9?])\*' | tr -d '*' | sort -u
}
