#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the Debian package need (run
# as root); lua5.4 and time serve scripts/bench-luac.sh, shfmt scripts/bench-fmt.sh;
# festlex-cmu holds the pronouncing dictionary zsay's lexicon is made from, fortunes the
# text scripts/bench-zsay.sh reads; nodejs and npm run the TextMate grammar's test (npm
# only where the nodejs installed does not bring its own); emscripten builds the
# playground page, which chromium with chromium-driver and python3-selenium tests. Quiet
# when all goes well: the package manager's
# output goes to a log, which is shown only when an install fails.
set -euo pipefail
packages=(cmake make g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
          tmux valgrind espeak-ng libespeak-ng-dev sox festlex-cmu fortunes fortunes-min
          scdoc man-db bash-completion dpkg-dev lintian
          clang-format nlohmann-json3-dev python3 python3-jsonschema python3-debian lua5.4 time neovim
          libeditorconfig-dev shfmt nodejs emscripten chromium chromium-driver python3-selenium)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
command -v npm >/dev/null || dpkg -s npm >/dev/null 2>&1 || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

log=$(mktemp --tmpdir install-deps.XXXXXX.log)
apt=(apt-get -o DPkg::Lock::Timeout=600 -y -q --no-install-recommends)
export DEBIAN_FRONTEND=noninteractive
if ! { "${apt[@]}" update && "${apt[@]}" install "${missing[@]}"; } </dev/null >"$log" 2>&1; then
  cat "$log" >&2
  echo "install-deps: installing ${missing[*]} failed (the output above is kept in $log)" >&2
  exit 1
fi
rm -f "$log"
echo "install-deps: installed ${missing[*]}"
