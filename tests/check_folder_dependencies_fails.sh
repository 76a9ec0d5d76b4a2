#!/usr/bin/env bash
# The folder check itself, on scratch trees of one file or one link each: a use in
# the allowed direction passes, a use against it fails and is named.
#   tests/check_folder_dependencies_fails.sh CMAKE CHECK_FOLDER_DEPENDENCIES_CMAKE
set -euo pipefail
cmake=$1 check=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# Case: name, verdict (pass or fail), file, its include ("" for none), link line
# ("folder target linked-folder linked-target", "" for none).
cases=(
  "lsp_uses_checker|pass|lsp/analysis.cc|checker/parse_cache.h|"
  "program_uses_lsp_and_checker|pass|programs/taviq-check/main.cc|lsp/server.h|programs taviq-check lsp taviq_lsp"
  "checker_uses_lsp|fail|checker/main.cc|lsp/server.h|"
  "checker_header_uses_lsp|fail|checker/checker.h|lsp/analysis.h|"
  "lsp_uses_a_program|fail|lsp/server.cc|programs/taviq-check/usage.h|"
  "lsp_uses_the_formatter|pass|lsp/formatting.cc|formatter/format.h|lsp taviq_lsp formatter formatter_core"
  "compiler_uses_checker|fail|compiler/taviq.cc|checker/checker.h|"
  "formatter_uses_checker|fail|formatter/format.cc|checker/checker.h|"
  "formatter_links_lsp|fail|formatter/format.cc||formatter formatter_core lsp taviq_lsp"
  "zedera_uses_lsp|fail|zedera/talk.cc|lsp/text.h|"
  "checker_links_lsp|fail|checker/codes.cc||checker checker_core lsp taviq_lsp"
  "lsp_links_a_program|fail|lsp/server.cc||lsp taviq_lsp programs voice_driver"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name verdict file include link <<<"$entry"
  root=$scratch/$name
  mkdir -p "$root/$(dirname "$file")"
  if [ -n "$include" ]; then
    printf '#include "%s"\n' "$include" >"$root/$file"
  else
    printf '// nothing included\n' >"$root/$file"
  fi
  printf '%s\n' "$link" | sed '/^$/d' >"$root/links.txt"
  if out=$("$cmake" -DROOT="$root" -DLINKS="$root/links.txt" -P "$check" 2>&1); then
    got=pass
  else
    got=fail
  fi
  if [ "$got" != "$verdict" ]; then
    echo "$name: the check gave $got, not $verdict: $out" >&2
    status=1
  elif [ "$verdict" = fail ]; then
    shown=${include:-${link##* }}
    case "$out" in
      *"$shown"*) ;;
      *) echo "$name: the check did not name $shown: $out" >&2; status=1 ;;
    esac
  fi
done
exit "$status"
