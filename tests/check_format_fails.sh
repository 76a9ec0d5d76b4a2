#!/usr/bin/env bash
# The format check itself: a formatted file passes, one misformatted file fails it and
# is named.
#   tests/check_format_fails.sh CHECK_FORMAT_SH ROOT
set -euo pipefail
check=$1 root=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root/.clang-format" "$scratch/"
printf 'int good() { return 1; }\n' >"$scratch/good.cc"
bash "$check" "$scratch" >/dev/null 2>&1 || { echo "a formatted file failed the check" >&2; exit 1; }
printf 'int  bad( ){return 1;}\n' >"$scratch/bad.cc"
if out=$(bash "$check" "$scratch" 2>&1); then
  echo "a misformatted file passed the check" >&2
  exit 1
fi
case "$out" in
  *"not formatted: bad.cc"*) ;;
  *) echo "the check did not name bad.cc: $out" >&2; exit 1 ;;
esac
case "$out" in
  *good.cc*) echo "the check named the formatted file: $out" >&2; exit 1 ;;
esac
