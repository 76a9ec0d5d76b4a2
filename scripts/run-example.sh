#!/usr/bin/env bash
# Installs what is missing, builds taviq and runs it with /S (full strip) on the
# shipped example script examples/DIALUP.CMD, writing out/DIALUP.SCR. Shows the
# console of the run and the stripped script (its lines end in CR alone).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build --target taviq -j "$(nproc)"
mkdir -p out
cp examples/DIALUP.CMD out/
cd out
rm -f DIALUP.SCR
echo "== ../build/bin/taviq /S DIALUP.CMD DIALUP.SCR (in out/)"
status=0
../build/bin/taviq /S DIALUP.CMD DIALUP.SCR </dev/null || status=$?
echo "== exit code: $status"
if [ -f DIALUP.SCR ]; then
  echo "== out/DIALUP.SCR ($(wc -c <DIALUP.SCR) bytes, CR shown as line ends):"
  tr '\r' '\n' <DIALUP.SCR
else
  echo "== no out/DIALUP.SCR: taviq deletes the output after syntax errors (keep it with /K)"
fi
exit "$status"
