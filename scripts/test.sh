#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in a normal
# build and in a build with AddressSanitizer and UndefinedBehaviorSanitizer; then
# the fuzz targets, the whole-run tests under memcheck and the Debian package.
#   scripts/test.sh            everything (what CI runs)
#   scripts/test.sh --quick    the normal build and its tests only
set -euo pipefail
cd "$(dirname "$0")/.."
quick=false
case "${1:-}" in
  --quick) quick=true ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
scripts/install-deps.sh
jobs=$(nproc)
# The normal build is the Release build the benchmarks and the package use, with
# warnings as errors.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTAVIQ_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
# The playground page, built to WebAssembly with Emscripten (its tests run in ctest).
SECONDS=0
cmake --build build -j "$jobs" --target playground
echo "test.sh: the playground's WebAssembly build took ${SECONDS} s"
ctest --test-dir build -j "$jobs" --output-on-failure
if "$quick"; then
  exit 0
fi
cmake -S . -B build-asan -DTAVIQ_WERROR=ON -DTAVIQ_SANITIZE=ON -DTAVIQ_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan -j "$jobs" --output-on-failure
# Each fuzz target for a fixed number of inputs (clang build with libFuzzer), then
# the whole-run tests of the normal build under valgrind's memcheck.
scripts/fuzz.sh 20000
scripts/memcheck.sh build
# The Debian package of the normal build: installed, used and removed (as root).
scripts/package-test.sh build
