#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each over its
# seed corpus for a fixed number of inputs with a fixed seed; fails on the first
# crash, sanitizer report, broken invariant, timeout or memory blow-up, and keeps the
# input under <build>/fuzz/findings/.
#   scripts/fuzz.sh [RUNS]     inputs per target (default 20000)
# FUZZ_BUILD names the build folder (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20000}
jobs=$(nproc)
build=${FUZZ_BUILD:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -DTAVIQ_FUZZ=ON -DTAVIQ_WERROR=ON \
  -DTAVIQ_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target fuzz -j "$jobs" >/dev/null
findings=$build/fuzz/findings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"
# The script language's words help the targets that read scripts.
dict() { case "$1" in fuzz_parse_statement|fuzz_taviq_run|fuzz_check_script|fuzz_check_output) echo "-dict=$build/fuzz/corpus/script.dict" ;; esac; }
max_len() { case "$1" in fuzz_parse_statement) echo 256 ;; fuzz_fname_cda32) echo 300 ;; fuzz_read_exceptions|fuzz_lsp|fuzz_voice_decoder) echo 16384 ;; *) echo 4096 ;; esac; }
# Every target the build made (zsay's normaliser only where the voice driver was built).
targets=$(cd "$build/bin" && ls fuzz_* | sort)
for target in $targets; do
  mkdir -p "$work/$target" "$build/fuzz/corpus/$target"
  if ! "$build/bin/$target" -runs="$runs" -seed=1 -max_len="$(max_len $target)" -timeout=10 \
      -rss_limit_mb=2048 $(dict $target) -artifact_prefix="$findings/$target-" \
      "$work/$target" "$build/fuzz/corpus/$target" >"$work/$target.log" 2>&1; then
    tail -40 "$work/$target.log"
    echo "fuzz: $target failed; its input is in $findings/"
    exit 1
  fi
  echo "fuzz: $target: $(grep -E '^#[0-9]+' "$work/$target.log" | tail -1)"
done
