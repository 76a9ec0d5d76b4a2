#!/usr/bin/env bash
# Checks that a man page's OPTIONS section names the options a program lists in its
# help text, and no others, so the page cannot drift from the program.
#   check_man_options.sh [--listed-only] PAGE.scd PROGRAM [ARGUMENT...]
# runs PROGRAM ARGUMENT... (its help: --help, or a wrong switch for taviq's usage
# text). With --listed-only the page may document more options than the help lists
# (taviq's usage text lists three of its seven switches on purpose).
set -euo pipefail
listed_only=false
if [ "$1" = --listed-only ]; then
  listed_only=true
  shift
fi
page=$1
shift

source "$(dirname "$0")/help_options.sh"

listed=$("$@" </dev/null 2>&1 | help_options || true)
documented=$(page_options "$page")
if [ -z "$listed" ]; then
  echo "$*: no options found in its help text" >&2
  exit 1
fi
status=0
missing=$(comm -23 <(echo "$listed") <(echo "$documented"))
if [ -n "$missing" ]; then
  echo "$page: OPTIONS lacks what '$*' lists:" $missing >&2
  status=1
fi
if ! "$listed_only"; then
  extra=$(comm -13 <(echo "$listed") <(echo "$documented"))
  if [ -n "$extra" ]; then
    echo "$page: OPTIONS has what '$*' does not list:" $extra >&2
    status=1
  fi
fi
[ "$status" -eq 0 ] && echo "$page: $(echo "$documented" | wc -l) options, in step with '$*'"
exit "$status"
