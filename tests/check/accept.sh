#!/usr/bin/env bash
# Adopts what a taviq-check case gave as its expectation, once checked by eye.
#   tests/check/accept.sh CASE [BUILD_DIR]
# Keeps only the output files the case already has, and any non-empty new one.
set -euo pipefail
cd "$(dirname "$0")"
case_name=${1:?usage: accept.sh CASE [BUILD_DIR]}
build=${2:-../../build}
actual="$build/check-actual/$case_name"
[ -d "$actual" ] || { echo "no actual output for $case_name under $actual" >&2; exit 1; }
for file in "$actual"/*; do
  name=$(basename "$file")
  if [ -e "$case_name/$name" ] || [ -s "$file" ]; then cp "$file" "$case_name/$name"; fi
done
