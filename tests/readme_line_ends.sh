#!/bin/sh
# The README's line-end conversion, run as the README gives it on a script with LF
# line ends and on one with CR LF: taviq then reads each as its two lines.
#   tests/readme_line_ends.sh README.md TAVIQ
set -eu
readme=$1
taviq=$2
command=$(grep -m1 "^    sed '" "$readme" | sed 's/^    //')
[ -n "$command" ] || { echo "README.md gives no sed line for the line ends"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for ends in '\n' '\r\n'; do
  printf "CLEAR$ends; a comment$ends" > dialup.txt
  sh -c "$command"
  out=$("$taviq" /S DIALUP.CMD DIALUP.SCR </dev/null)
  case "$out" in
    *"Total input lines:          2"*) ;;
    *) echo "not two lines after the README's conversion ($ends):"; echo "$out"; exit 1 ;;
  esac
done
echo "the README's conversion gives DOS line ends"
