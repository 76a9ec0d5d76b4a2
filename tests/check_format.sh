#!/usr/bin/env bash
# Fails, naming each file, when a C++ source under ROOT differs from what clang-format
# makes of it by the tree's .clang-format. Build folders are skipped.
#   tests/check_format.sh ROOT [CLANG_FORMAT]
set -euo pipefail
root=${1:?usage: check_format.sh ROOT [CLANG_FORMAT]}
clang_format=${2:-clang-format}
cd "$root"
mapfile -d '' files < <(find . \( -name 'build*' -o -name '.git' -o -name node_modules \) -prune \
  -o -type f \( -name '*.cc' -o -name '*.h' \) -print0 | sort -z)
if [ ${#files[@]} -eq 0 ]; then
  echo "check_format: no C++ sources under $root" >&2
  exit 1
fi
bad=0
for f in "${files[@]}"; do
  if ! "$clang_format" --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: ${f#./} (clang-format -i ${f#./})" >&2
    bad=1
  fi
done
exit "$bad"
