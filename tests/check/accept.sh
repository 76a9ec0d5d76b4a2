#!/usr/bin/env bash
# Adopts what a taviq-check case gave as its expectation, once checked by eye.
#   tests/check/accept.sh CASE [BUILD_DIR]
#   tests/check/accept.sh --all [BUILD_DIR]    every case (after a changed finding text)
# Keeps only the output files the case already has, and any non-empty new one.
set -euo pipefail
cd "$(dirname "$0")"
case_name=${1:?usage: accept.sh CASE|--all [BUILD_DIR]}
build=${2:-../../build}
accept_case() {
  local actual="$build/check-actual/$1"
  [ -d "$actual" ] || { echo "no actual output for $1 under $actual" >&2; exit 1; }
  for file in "$actual"/*; do
    name=$(basename "$file")
    if [ -e "$1/$name" ] || [ -s "$file" ]; then cp "$file" "$1/$name"; fi
  done
}
if [ "$case_name" = --all ]; then
  for dir in */; do
    [ -e "$dir/args" ] && accept_case "${dir%/}"
  done
else
  accept_case "$case_name"
fi
