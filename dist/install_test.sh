#!/usr/bin/env bash
# Installs a build into a scratch prefix with cmake --install, checks that each
# part is there and runs the installed programs from elsewhere (try_installed.sh).
#   install_test.sh BUILD_DIR
# The layout below the prefix comes from the build's GNUInstallDirs settings in the
# environment: BINDIR, ZEDERADIR, MANDIR, DATADIR, DOCDIR (relative to the prefix).
set -euo pipefail
build=$(realpath "$1")
scratch=$(mktemp -d /tmp/taviq-install.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/usr
failures=0
fail() { echo "install test: $*" >&2; failures=$((failures + 1)); }

if ! cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  echo "install test: cmake --install failed" >&2
  exit 1
fi
installed=$(sed -n 's|^-- Installing: ||p' "$scratch/install.log" | wc -l)
for file in "$BINDIR/taviq" "$ZEDERADIR/zedera.so" "$ZEDERADIR/english.exc" \
            "$MANDIR/man1/taviq.1.gz" "$DOCDIR/README.md" "$DOCDIR/examples/DIALUP.CMD"; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done

for program in taviq taviq-check zsay; do
  [ ! -e "$build/bin/$program" ] || [ -f "$prefix/$DATADIR/bash-completion/completions/$program" ] ||
    fail "the completion of $program is not installed"
done
MANPATH=$prefix/$MANDIR "$(dirname "$0")/try_installed.sh" "$build" "$prefix/$BINDIR" \
  "$prefix/$ZEDERADIR" "$prefix/$DOCDIR" "$prefix/$MANDIR" || fail "the installed programs failed"

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "install test: $installed files installed into a scratch prefix; the installed programs ran"
