#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in a normal
# build and in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build -DTAVIQ_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure
cmake -S . -B build-asan -DTAVIQ_WERROR=ON -DTAVIQ_SANITIZE=ON -DTAVIQ_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan -j "$jobs" --output-on-failure
# Each fuzz target for a fixed number of inputs (clang build with libFuzzer), then
# the whole-run tests of the normal build under valgrind's memcheck.
scripts/fuzz.sh 20000
scripts/memcheck.sh build
