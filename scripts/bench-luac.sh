#!/usr/bin/env bash
# Checks and strips generated scripts with `taviq /S` and parses generated Lua files of
# the same line count with `luac5.4 -p`, side by side in one run, timed in turns (taviq,
# luac, taviq, luac, ...), and prints both rates, their ratio, the instructions per line
# (callgrind) and the peak memory, for two scripts: the benchmark's own blocks and a
# varied script of every kind of line (taviq_bench --mixed: every statement and SET
# option, conditions, bracket nests, long expressions, labels, warnings). Then the
# varied script's kinds one at a time, each in turns with luac on the whole varied file
# of as many lines, the parser's text size, a one-line run of each against /bin/true,
# and the machine's load.
#   scripts/bench-luac.sh [LINES...]    line counts (default 20000 200000 1000000)
# BENCH_BUILD names the build folder (default build-bench, a release build);
# BENCH_RUNS the timed runs per input, of which the fastest counts (default 5);
# BENCH_TAVIQ another taviq program to measure (an older build, for before and after);
# BENCH_CPU a processor to run every measured command on (taskset), for a quiet core;
# BENCH_CALLGRIND_LINES the most lines callgrind counts (default 200000; a larger
# input is counted on a script of this many lines, whose figure a line is the same);
# BENCH_KIND_LINES the lines of each kind's script (default 100000).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-build-bench}
runs=${BENCH_RUNS:-5}
[ "$runs" -ge 5 ] || runs=5
callgrind_lines=${BENCH_CALLGRIND_LINES:-200000}
kind_lines=${BENCH_KIND_LINES:-100000}
pin=()
[ -z "${BENCH_CPU:-}" ] || pin=(taskset -c "$BENCH_CPU")
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(20000 200000 1000000)
command -v luac5.4 >/dev/null && [ -x /usr/bin/time ] || scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVIQ_VOICE=OFF >/dev/null
cmake --build "$build" --target taviq taviq_bench -j 4 >/dev/null
build=$(cd "$build" && pwd)  # BENCH_BUILD may be relative or absolute
bin=$build/bin
taviq=${BENCH_TAVIQ:-$bin/taviq}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A Lua file of exactly $1 lines: blocks of every statement kind, each the body of a
# function called at once (so that no function declares more locals than Lua allows,
# 32767), then single statements to fill.
lua_file() {
  perl -e '
    my $n = shift; my $i = 0; my $b = 0;
    while (1) {
      my @block = (
        "(function() -- block $b of the generated benchmark file", "--[[ a comment ]]", "",
        "local n1 = n2 + 3 * (n4 - 1)", "local f = io.open(\"LOG.TXT\", \"r\")",
        "local s1 = \"ATDT\" .. s2", "v5 = string.sub(s3, 1, 4) .. \"x\"",
        "alarm = true", "baud = 9600", "duplex = \"full\"", "cr_in = cr_lf",
        "emulate(\"vt100\")", "clear()", "color(blue, white)",
        "atsay(1, 2, yellow, \"Dialling \" .. s1)", "box(1, 1, 10, 40, ltcyan)", "dial(s1)",
        "wait(\"CONNECT\", 30)", "if connected then", "    message(\"online\")", "else",
        "    hangup()", "end", "if n1 > 10 then goto d$b end", "repeat", "    n7 = n7 + 1",
        "    transmit(\"AT\", 13)", "until n7 >= 5 or failure", "while not eof() do",
        "    s4, n8 = fread(80)", "end", "for n9 = 1, 10, 2 do", "    s5 = tostring(n9)",
        "    s6 = s6 .. s5", "end", "if n1 == 1 then", "    send(zmodem, \"FILE.ZIP\")",
        "elseif n1 == 2 then", "    getfile(kermit)", "else", "    alarm(2)", "end", "",
        "f:close()", "n3 = #s1", "s1 = s1 .. \"end\"", "l$b()", "goto d$b", "::d${b}::",
        "pause(1) -- trailing comment", "end)()");
      last if $n - $i < @block;
      print map { "$_\n" } @block; $i += @block; $b++;
    }
    while ($i < $n) { print "n1 = n1 + 1\n"; $i++; }' "$1"
}

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

# One run of the command, in seconds.
timed() {
  local start stop
  start=$EPOCHREALTIME
  "${pin[@]}" "$@" >/dev/null 2>&1 || true
  stop=$EPOCHREALTIME
  calc "$stop - $start"
}

# The fastest of $runs runs of the command, in seconds.
fastest() {
  local best=1e9 t
  for _ in $(seq "$runs"); do
    t=$(timed "$@")
    best=$(calc "($t < $best) ? $t : $best")
  done
  echo "$best"
}

# Two commands (split by --) timed in turns, A B A B ..., $runs times each; prints the
# fastest of each, so that a change of the machine's load falls on both alike.
fastest_pair() {
  local a=() b=() best_a=1e9 best_b=1e9 t
  while [ "$1" != -- ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  for _ in $(seq "$runs"); do
    t=$(timed "${a[@]}")
    best_a=$(calc "($t < $best_a) ? $t : $best_a")
    t=$(timed "${b[@]}")
    best_b=$(calc "($t < $best_b) ? $t : $best_b")
  done
  echo "$best_a $best_b"
}

# User-space instructions of one run: perf when the machine lets us count, else
# callgrind (slow, but exact).
instructions() {
  local n
  if n=$(perf stat -x, -e instructions:u "$@" 2>&1 >/dev/null | awk -F, '/instructions/ {print $1}') &&
      [[ $n =~ ^[0-9]+$ ]]; then
    echo "$n"
  else
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      awk '/Collected/ {print $NF}'
  fi
}

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

# Writes the script ($1: own or mixed) of $2 lines as $3 and its Lua file as $4.
make_pair() {
  if [ "$1" = own ]; then
    "$bin/taviq_bench" --script "$2" "$3"
    lua_file "$(wc -l < "$3")" > "$4"
  else
    "$bin/taviq_bench" --mixed "$2" "$3" "$4"
  fi
  [ "$(wc -l < "$3")" -eq "$(wc -l < "$4")" ]
  luac5.4 -p "$4"  # the Lua file must parse
}

# Instructions a line of both programs on the script ($1) of $2 lines, counted on at
# most $callgrind_lines lines.
per_line() {
  local n=$2
  [ "$n" -le "$callgrind_lines" ] || n=$callgrind_lines
  make_pair "$1" "$n" CG.CMD cg.lua
  n=$(wc -l < CG.CMD)
  echo "$(calc "$(instructions "$taviq" /S CG.CMD CG.SCR) / $n")" \
    "$(calc "$(instructions luac5.4 -p cg.lua) / $n")"
}

cd "$work"
echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors${BENCH_CPU:+, measured on processor $BENCH_CPU}"
for script in own mixed; do
  echo "script: $script"
  printf '%9s %12s %12s %7s %10s %10s %7s %9s %9s\n' lines "taviq l/s" "luac l/s" ratio \
    "taviq i/l" "luac i/l" "i ratio" "taviq KiB" "luac KiB"
  for target in "${counts[@]}"; do
    make_pair "$script" "$target" BENCH.CMD bench.lua
    lines=$(wc -l < BENCH.CMD)
    read -r t_taviq t_luac < <(fastest_pair "$taviq" /S BENCH.CMD OUT.SCR -- luac5.4 -p bench.lua)
    read -r i_taviq i_luac < <(per_line "$script" "$target")
    printf '%9d %12.0f %12.0f %7.2f %10.0f %10.0f %7.2f %9s %9s\n' "$lines" \
      "$(calc "$lines / $t_taviq")" "$(calc "$lines / $t_luac")" "$(calc "$t_luac / $t_taviq")" \
      "$i_taviq" "$i_luac" "$(calc "$i_taviq / $i_luac")" \
      "$(peak_kib "$taviq" /S BENCH.CMD OUT.SCR)" "$(peak_kib luac5.4 -p bench.lua)"
  done
done
echo "ratio: taviq's lines per second over luac's (above 1: taviq is faster);" \
  "i ratio: taviq's instructions a line over luac's"

# Each kind of the varied script alone against luac's average: its runs in turns with
# luac's on the whole varied file of as many lines, so that both see the same load.
make_pair mixed "$kind_lines" VARIED.CMD varied.lua
varied_lines=$(wc -l < varied.lua)
echo "kinds of the varied script, $kind_lines lines each, each timed in turns with luac" \
  "on the varied file of $varied_lines lines"
printf '%14s %12s %12s %7s %10s\n' kind "taviq l/s" "luac l/s" ratio "taviq i/l"
for kind in $("$bin/taviq_bench" --kinds); do
  "$bin/taviq_bench" --mixed "$kind_lines" KIND.CMD kind.lua "$kind"
  lines=$(wc -l < KIND.CMD)
  read -r t t_luac < <(fastest_pair "$taviq" /S KIND.CMD KIND.SCR -- luac5.4 -p varied.lua)
  "$bin/taviq_bench" --mixed 20000 KIND.CMD kind.lua "$kind"
  i=$(calc "$(instructions "$taviq" /S KIND.CMD KIND.SCR) / $(wc -l < KIND.CMD)")
  printf '%14s %12.0f %12.0f %7.2f %10.0f\n' "$kind" "$(calc "$lines / $t")" \
    "$(calc "$varied_lines / $t_luac")" "$(calc "($lines / $t) / ($varied_lines / $t_luac)")" "$i"
done

# The parser's machine code beside the whole program's.
parser_object=$(find "$build" -name 'script_parser.cc.o' | head -1)
echo "text: taviq $(size -A "$taviq" | awk '$1 == ".text" {print $2}') bytes," \
  "the compiled parser $(size -A "$parser_object" | awk '$1 ~ /^\.text/ {s += $2} END {print s}') bytes," \
  "luac5.4 $(size -A "$(command -v luac5.4)" | awk '$1 == ".text" {print $2}') bytes"

# One line: the fixed cost of a run, with /bin/true as the floor.
printf 'PAUSE 1\r\n' > ONE.CMD
echo 'pause(1)' > one.lua
runs=$((runs * 20))
t_one_taviq=$(fastest "$taviq" /S ONE.CMD ONE.SCR)
t_one_luac=$(fastest luac5.4 -p one.lua)
t_true=$(fastest /bin/true)
printf 'one line: taviq %.3f ms (%s instructions), luac %.3f ms (%s), /bin/true %.3f ms\n' \
  "$(calc "$t_one_taviq * 1000")" "$(instructions "$taviq" /S ONE.CMD ONE.SCR)" \
  "$(calc "$t_one_luac * 1000")" "$(instructions luac5.4 -p one.lua)" "$(calc "$t_true * 1000")"
# luac -p writes nothing; taviq opens, empties and writes its output file. The same run
# with the output on /dev/null, and luac writing its own output, show that part apart.
t_null_taviq=$(fastest "$taviq" /S ONE.CMD /dev/null)
t_out_luac=$(fastest luac5.4 -o one.out one.lua)
printf 'one line, output to /dev/null: taviq %.3f ms; luac -o writing a file: %.3f ms\n' \
  "$(calc "$t_null_taviq * 1000")" "$(calc "$t_out_luac * 1000")"
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
