#!/usr/bin/env bash
# Runs the whole-run tests under valgrind's memcheck: the golden cases and program
# runs (golden_tests, with the taviq processes they start), the compiler's tests,
# fault runs included, taviq-check's core (checker_tests) and its whole-program
# cases (taviq_check_tests, with the taviq-check processes they start). Fails on any
# memory error or definite leak.
#   scripts/memcheck.sh [BUILD_DIR]     a build without sanitizers (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
status=0
# The memory-bound tests of taviq-check measure a run's peak memory on tens of
# megabytes of script: under valgrind that figure is valgrind's and the run takes
# minutes, so they run in the normal and sanitizer builds only.
filter_of() {
  case "$1" in
    taviq_check_tests) echo "--gtest_filter=-BigScript.*:EndlessInput.*" ;;
  esac
}
for binary in golden_tests compiler_tests checker_tests taviq_check_tests; do
  # shellcheck disable=SC2046
  if ! valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
      --errors-for-leak-kinds=definite --trace-children=yes \
      --log-file="$logs/$binary.%p.log" "$build/bin/$binary" $(filter_of "$binary") \
      >"$logs/$binary.out" 2>&1; then
    cat "$logs/$binary.out"
    status=1
  fi
done
# Every process's own summary, the children's included.
for log in "$logs"/*.log; do
  if ! grep -q "ERROR SUMMARY: 0 errors" "$log"; then
    cat "$log"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "memcheck: $(ls "$logs"/*.log | wc -l) processes, no errors"
exit "$status"
