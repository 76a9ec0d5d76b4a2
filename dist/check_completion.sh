#!/usr/bin/env bash
# Checks a bash completion against the help text of its program: "-" (and "/", when
# DOS switches are listed) completes to exactly the options the help lists, and after an option
# that takes a file or a path the names of the current directory are offered.
#   check_completion.sh COMPLETION PROGRAM [ARGUMENT...]
#   check_completion.sh --page PAGE.scd COMPLETION
# With --page the options are those the man page's OPTIONS section documents (for
# taviq, whose usage text lists three of its switches), and a first word that is no
# option must complete to the names of the current directory (the program's files).
# The completion is loaded as bash-completion loads it, with its helpers.
set -euo pipefail
page=
if [ "$1" = --page ]; then
  page=$2
  shift 2
fi
completion=$(realpath "$1")
shift
source "$(dirname "$0")/help_options.sh"
helpers=/usr/share/bash-completion/bash_completion
if [ ! -r "$helpers" ]; then
  echo "$helpers is missing (package bash-completion)" >&2
  exit 1
fi
command=$(basename "$completion")
if [ -n "$page" ]; then
  listed=$(page_options "$page")
  takes_file=
  source_text="the OPTIONS of $(basename "$page")"
else
  listed=$("$@" </dev/null 2>&1 | help_options)
  takes_file=$("$@" </dev/null 2>&1 | file_options || true)
  source_text="'$*'"
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/probe-folder"

# What the completion offers for a command line whose last word is being typed.
complete_line() {
  bash -c '
    source "$1"; source "$2"; shift 2
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    func=$(complete -p "${COMP_WORDS[0]}" | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
    "$func" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}"' bash "$helpers" "$completion" "$@"
}

status=0
offered=$({
  complete_line "$command" -
  if grep -q '^/' <<<"$listed"; then complete_line "$command" /; fi
} | grep -v '^$' | sed 's/=$//' | sort -u)
missing=$(comm -23 <(echo "$listed") <(echo "$offered"))
extra=$(comm -13 <(echo "$listed") <(echo "$offered"))
if [ -n "$missing" ] || [ -n "$extra" ]; then
  echo "$completion: '$command -' and '$command /' lack [$(echo $missing)] and offer [$(echo $extra)] beyond $source_text" >&2
  status=1
fi
if [ -n "$page" ] && ! (cd "$scratch" && complete_line "$command" probe) | grep -q '^probe-folder'; then
  echo "$completion: '$command probe' does not offer the names of the folder" >&2
  status=1
fi
for option in $takes_file; do
  if ! (cd "$scratch" && complete_line "$command" "$option" probe) | grep -q '^probe-folder'; then
    echo "$completion: '$command $option probe' does not offer the names of the folder" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] &&
  echo "$completion: $(echo "$listed" | wc -l) options, $(echo $takes_file | wc -w) with file names, in step with $source_text"
exit "$status"
