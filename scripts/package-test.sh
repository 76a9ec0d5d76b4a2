#!/usr/bin/env bash
# Builds the Debian package of a build with CPack, runs lintian on it, checks its
# version, maintainer, copyright file, changelog and dependencies, installs
# it (apt-get, which installs it as dpkg -i does and brings what it depends on), runs
# the installed programs as a user would (dist/try_installed.sh), and removes it
# again, checking that none of its files is left. Installing needs root: as another
# user it says so and skips.
#   scripts/package-test.sh [BUILD_DIR]     a normal build (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
if [ "$(id -u)" -ne 0 ]; then
  echo "package test: SKIPPED: installing the package needs root"
  exit 0
fi
scratch=$(mktemp -d)
log=$scratch/log
root=$(pwd)
failures=0
fail() { echo "package test: $*" >&2; failures=$((failures + 1)); }
apt=(apt-get -o DPkg::Lock::Timeout=600 -y -q --no-install-recommends)
export DEBIAN_FRONTEND=noninteractive
quietly() {
  if ! "$@" </dev/null >"$log" 2>&1; then
    cat "$log" >&2
    echo "package test: '$*' failed" >&2
    exit 1
  fi
}

# Each run installs the same package: one at a time on a machine. The lock lives where
# only root writes (not in /tmp, where another user could plant a link to follow).
mkdir -p /run/lock
exec 9>/run/lock/taviq-package-test.lock
flock 9
installed_by_us=false
cleanup() {
  if "$installed_by_us" && dpkg-query -W taviq >/dev/null 2>&1; then
    "${apt[@]}" purge taviq </dev/null >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap "exit 1" INT TERM HUP

rm -rf "$build/packages"
quietly cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/packages"
debs=("$build"/packages/taviq_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package test: cpack wrote no one package" >&2; exit 1; }
deb=${debs[0]}

# lintian finds no error and no warning (dist/debian/lintian-overrides gives the
# reason for each flag that does not apply).
if ! lintian_out=$(lintian --fail-on error,warning "$deb" 2>&1); then
  fail "lintian flags the package:"$'\n'"$(grep -v '^running with root privileges' <<<"$lintian_out")"
fi

# The version every program shows, with the Debian revision; the maintainer from
# the build setting; the copyright file and the changelog in the doc folder.
version=$(dpkg-deb -f "$deb" Version)
shown=$("$build/bin/taviq-check" --version | sed -n 's/^taviq-check (taviq) //p')
[ "$version" = "$shown-1" ] || fail "the package's version $version is not the programs' $shown-1"
maintainer=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_MAINTAINER "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$maintainer" ] && [ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] ||
  fail "Maintainer is '$(dpkg-deb -f "$deb" Maintainer)', not the build's '$maintainer'"
contents=$(dpkg-deb -c "$deb")
for doc in copyright changelog.Debian.gz; do
  grep -q "/usr/share/doc/taviq/$doc\$" <<<"$contents" || fail "the package has no $doc"
done

# Runtime libraries only: espeak-ng's for the driver, nothing from the build.
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libespeak-ng1* ]] || fail "Depends lacks libespeak-ng1: $depends"
for build_only in -dev cmake g++ clang gtest benchmark scdoc; do
  [[ $depends != *"$build_only"* ]] || fail "Depends names a build-only package ($build_only): $depends"
done

if dpkg-query -W -f='${Status}' taviq 2>/dev/null | grep -q 'ok installed'; then
  echo "package test: taviq was installed; it is replaced, and removed at the end"
fi
installed_by_us=true
quietly "${apt[@]}" install "$deb"
[ "$(dpkg-query -W -f='${Status}' taviq)" = "install ok installed" ] || fail "taviq is not installed"
files=$(dpkg -L taviq)

# The installed programs at work, in the folders the package put them in.
folder_of() { dirname "$(grep -m1 "/$1\$" <<<"$files")"; }
zedera_dir=$(folder_of zedera.so)
doc_dir=$(dirname "$(folder_of examples/DIALUP.CMD)")
"$root/dist/try_installed.sh" "$build" "$(folder_of bin/taviq)" "$zedera_dir" "$doc_dir" \
  "$(dirname "$(folder_of man1/taviq.1.gz)")" || fail "the installed programs failed"

# Neovim finds the installed plugin with no set-up: the file type, the syntax, the
# server started from the installed taviq-check, a rename, a quick fix and a fold.
if command -v nvim >/dev/null; then
  prefix=$(dirname "$(folder_of bin/taviq)")
  if ! nvim_out=$("$root/lsp/nvim_test.sh" --installed "$prefix" 2>&1) ||
     grep -q '^FAIL' <<<"$nvim_out"; then
    fail "Neovim with the installed plugin:"$'\n'"$nvim_out"
  fi
fi

# Removed, nothing of it is left: no file, and no folder of its own.
quietly "${apt[@]}" purge taviq
installed_by_us=false
! dpkg-query -W -f='${Status}' taviq 2>/dev/null | grep -q 'ok installed' || fail "taviq is still installed"
while IFS= read -r path; do
  case "$path" in
    "$zedera_dir"* | "$doc_dir"*) [ ! -e "$path" ] || fail "$path is left" ;;
    *) [ -d "$path" ] || [ ! -e "$path" ] || fail "$path is left" ;;
  esac
done <<<"$files"

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "package test: $(basename "$deb") (Depends: $depends) lintian-clean, installed, used (Neovim with its plugin too) and removed"
