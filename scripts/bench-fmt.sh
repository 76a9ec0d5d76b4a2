#!/usr/bin/env bash
# Formats a generated 200,000-line script with taviq-fmt and prints its lines per
# second beside taviq /S on the same script and shfmt on a shell script of the same
# line count, the runs interleaved in one loop, with the machine's load before and
# after. The script is formatted twice: as generated (already laid out, so nothing
# needs a second parse) and roughened (no indent, no blanks beside '=', '+' or ',').
#   scripts/bench-fmt.sh [LINES]    line count (default 200000)
# BENCH_BUILD names the build folder (default build-bench, a release build);
# BENCH_RUNS the timed runs of each, of which the fastest counts (default 5); BENCH_CPU
# a processor to run taviq and taviq-fmt on (taskset), for a quiet core (shfmt, whose
# collector runs beside it, keeps all processors). Where
# valgrind is installed, each is then run once under callgrind and its instructions per
# line printed beside the times (BENCH_CALLGRIND=0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-build-bench}
runs=${BENCH_RUNS:-5}
pin=()
[ -z "${BENCH_CPU:-}" ] || pin=(taskset -c "$BENCH_CPU")
target=${1:-200000}
command -v shfmt >/dev/null || scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVIQ_VOICE=OFF >/dev/null
cmake --build "$build" --target taviq taviq-fmt taviq_bench -j 4 >/dev/null
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A shell script of exactly $1 lines: blocks of every construct shfmt lays out.
shell_file() {
  perl -e '
    my $n = shift; my $i = 0; my $b = 0;
    while (1) {
      my @block = (
        "# block $b of the generated benchmark file", "f$b() {", "  n1=\$((n2 + 3 * (n4 - 1)))",
        "  s1=\"ATDT\$s2\"", "  if [ \"\$n1\" -gt 10 ]; then", "    echo online", "  else",
        "    hangup", "  fi", "  while read -r line; do", "    printf \"%s\\n\" \"\$line\"",
        "  done < LOG.TXT", "  for n9 in 1 3 5 7 9; do", "    s6=\"\$s6\$n9\"", "  done",
        "  case \$n1 in", "    1) send zmodem FILE.ZIP ;;", "    2) getfile kermit ;;",
        "    *) alarm 2 ;;", "  esac", "  pause 1 # trailing comment", "}", "");
      last if $n - $i < @block;
      print map { "$_\n" } @block; $i += @block; $b++;
    }
    while ($i < $n) { print "n1=\$((n1 + 1))\n"; $i++; }' "$1"
}

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
elapsed() {
  local start stop
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  stop=$EPOCHREALTIME
  calc "$stop - $start"
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b) ? a : b }'; }

"$bin/taviq_bench" --script "$target" BENCH.CMD
lines=$(wc -l < BENCH.CMD)
sed -e 's/\r$//' -e 's/^ *//' -e 's/ = /=/g' -e 's/ + /+/g' -e 's/, /,/g' -e 's/$/\r/' \
  BENCH.CMD > ROUGH.CMD
shell_file "$lines" > bench.sh
[ "$(wc -l < bench.sh)" -eq "$lines" ]
shfmt bench.sh >/dev/null  # the shell script must parse

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors${BENCH_CPU:+, timed on processor $BENCH_CPU}"
best_taviq=1e9 best_fmt=1e9 best_rough=1e9 best_shfmt=1e9
for _ in $(seq "$runs"); do
  best_taviq=$(min "$best_taviq" "$(elapsed "${pin[@]}" "$bin/taviq" /S BENCH.CMD OUT.SCR)")
  best_fmt=$(min "$best_fmt" "$(elapsed "${pin[@]}" "$bin/taviq-fmt" BENCH.CMD)")
  best_rough=$(min "$best_rough" "$(elapsed "${pin[@]}" "$bin/taviq-fmt" ROUGH.CMD)")
  best_shfmt=$(min "$best_shfmt" "$(elapsed shfmt bench.sh)")
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-28s %12s %10s\n' "$lines lines" "lines/s" "seconds"
for row in "taviq /S:$best_taviq" "taviq-fmt (laid out):$best_fmt" \
           "taviq-fmt (roughened):$best_rough" "shfmt (shell script):$best_shfmt"; do
  printf '%-28s %12.0f %10.3f\n' "${row%%:*}" "$(calc "$lines / ${row##*:}")" "${row##*:}"
done
printf 'taviq-fmt over taviq /S: %.2f (laid out), %.2f (roughened); over shfmt: %.1f, %.1f\n' \
  "$(calc "$best_taviq / $best_fmt")" "$(calc "$best_taviq / $best_rough")" \
  "$(calc "$best_shfmt / $best_fmt")" "$(calc "$best_shfmt / $best_rough")"
echo "(above 1: taviq-fmt is faster)"

# Instructions a line, which the load does not move: one callgrind run of each. Go's
# preemption signals trip callgrind, so shfmt runs without them here, and on one
# processor: callgrind runs its threads one at a time, and idle collector threads
# spinning among them made its count vary fourfold from run to run.
instructions() {
  GOMAXPROCS=1 GODEBUG=asyncpreemptoff=1 valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" \
    2>&1 >/dev/null | awk '/Collected :/ { print $NF }'
}
if [ "${BENCH_CALLGRIND:-1}" != 0 ] && command -v valgrind >/dev/null; then
  printf '%-28s %12s\n' "callgrind" "instr/line"
  for row in "taviq /S:$bin/taviq /S BENCH.CMD OUT.SCR" "taviq-fmt (laid out):$bin/taviq-fmt BENCH.CMD" \
             "taviq-fmt (roughened):$bin/taviq-fmt ROUGH.CMD" "shfmt (shell script):shfmt bench.sh"; do
    # shellcheck disable=SC2086  # the command line is split on purpose
    count=$(instructions ${row#*:})
    if [ -n "$count" ]; then
      printf '%-28s %12.0f\n' "${row%%:*}" "$(calc "$count / $lines")"
    else
      printf '%-28s %12s\n' "${row%%:*}" "failed"
    fi
  done
fi
