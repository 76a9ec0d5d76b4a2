#!/usr/bin/env bash
# Checks that every program shows the project's one version in one form: its
# --version exits 0 with the line "NAME (taviq) VERSION" (the driver goes on with
# what it speaks through, after a comma; taviq prints the system's banner first).
#   check_versions.sh VERSION PROGRAM...
set -euo pipefail
version=$1
shift
status=0
for program in "$@"; do
  name=$(basename "$program")
  if ! out=$("$program" --version </dev/null 2>&1); then
    echo "$name --version failed: $out" >&2
    status=1
    continue
  fi
  want="$name (taviq) $version"
  if ! tr -d '\r' <<<"$out" | grep -qxF -e "$want" && ! tr -d '\r' <<<"$out" | grep -q "^$want, "; then
    echo "$name --version does not show '$want':" >&2
    echo "$out" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "$# programs show version $version"
exit "$status"
