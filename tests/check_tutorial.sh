#!/usr/bin/env bash
# Runs every script example of a docs page (each fenced block whose info string is
# "script") through taviq and taviq-check, with DOS line ends: each must check clean,
# exit 0 with no syntax error, no warning and no finding, so the page cannot drift
# from what the programs accept.
#   check_tutorial.sh PAGE TAVIQ TAVIQ_CHECK
set -euo pipefail
page=$(realpath "$1")
taviq=$(realpath "$2")
checker=$(realpath "$3")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
# Example N of the page into EXAMPLEN.CMD, CR LF after every line.
awk '/^```script[[:space:]]*$/ { n++; inside = 1; next }
     /^```/ { inside = 0; next }
     inside { printf "%s\r\n", $0 > ("EXAMPLE" n ".CMD") }' "$page"
examples=(EXAMPLE*.CMD)
if [ ! -f "${examples[0]}" ]; then
  echo "$page: no script example found" >&2
  exit 1
fi
status=0
for example in "${examples[@]}"; do
  if ! console=$("$taviq" /S "$example" OUT.SCR </dev/null 2>&1) ||
     ! grep -q $'^Total syntax errors:        0\r$' <<<"$console" ||
     ! grep -q $'^Total semantic warnings:    0\r$' <<<"$console"; then
    echo "$page: example ${example//[!0-9]/} does not pass taviq:" >&2
    tr -d '\r' <<<"$console" >&2
    status=1
  fi
  if ! findings=$("$checker" "$example" 2>&1) || [ -n "$findings" ]; then
    echo "$page: example ${example//[!0-9]/} has findings:" >&2
    echo "$findings" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "$page: ${#examples[@]} script examples pass taviq and taviq-check"
exit "$status"
