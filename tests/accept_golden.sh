#!/usr/bin/env bash
# Adopts what a golden case last produced as its expected files:
#   tests/accept_golden.sh <case> [build-dir]
# Run the golden tests first; the runner keeps each case's actual files under
# <build-dir>/golden-actual/<case>/, named as the expected files.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: tests/accept_golden.sh <case> [build-dir]" >&2
  exit 2
fi
case_name=$1
build=${2:-build}
actual=$build/golden-actual/$case_name
target=tests/golden/$case_name
if [ ! -d "$actual" ]; then
  echo "no actual files in $actual: run the golden tests in $build first" >&2
  exit 1
fi
mkdir -p "$target"
for file in "$actual"/*.expected; do
  [ -e "$file" ] || continue
  cp "$file" "$target/"
  echo "adopted $target/$(basename "$file")"
done
