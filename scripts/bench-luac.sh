#!/usr/bin/env bash
# Checks and strips generated scripts with `taviq /S` and parses generated Lua files of
# the same line count with `luac5.4 -p`, side by side in one run, and prints both rates,
# their ratio, the instructions per line and the peak memory; then a one-line run of
# each against /bin/true.
#   scripts/bench-luac.sh [LINES...]    line counts (default 20000 200000 1000000)
# BENCH_BUILD names the build folder (default build-bench, a release build);
# BENCH_RUNS the timed runs per input, of which the fastest counts (default 5);
# BENCH_TAVIQ another taviq program to measure (an older build, for before and after).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-build-bench}
runs=${BENCH_RUNS:-5}
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(20000 200000 1000000)
command -v luac5.4 >/dev/null && [ -x /usr/bin/time ] || scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVIQ_VOICE=OFF >/dev/null
cmake --build "$build" --target taviq taviq_bench -j "$(nproc)" >/dev/null
bin=$(cd "$build/bin" && pwd)  # BENCH_BUILD may be relative or absolute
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

# The fastest of $runs runs of the command, in seconds.
fastest() {
  local best=1e9 start stop
  for _ in $(seq "$runs"); do
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    stop=$EPOCHREALTIME
    best=$(calc "($stop - $start < $best) ? $stop - $start : $best")
  done
  echo "$best"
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

cd "$work"
printf '%9s %12s %12s %7s %10s %10s %9s %9s\n' lines "taviq l/s" "luac l/s" ratio \
  "taviq i/l" "luac i/l" "taviq KiB" "luac KiB"
for target in "${counts[@]}"; do
  "$bin/taviq_bench" --script "$target" BENCH.CMD
  lines=$(wc -l < BENCH.CMD)
  lua_file "$lines" > bench.lua
  [ "$(wc -l < bench.lua)" -eq "$lines" ]
  luac5.4 -p bench.lua  # the Lua file must parse
  t_taviq=$(fastest "$taviq" /S BENCH.CMD OUT.SCR)
  t_luac=$(fastest luac5.4 -p bench.lua)
  i_taviq=$(instructions "$taviq" /S BENCH.CMD OUT.SCR)
  i_luac=$(instructions luac5.4 -p bench.lua)
  printf '%9d %12.0f %12.0f %7.2f %10.0f %10.0f %9s %9s\n' "$lines" \
    "$(calc "$lines / $t_taviq")" "$(calc "$lines / $t_luac")" "$(calc "$t_luac / $t_taviq")" \
    "$(calc "$i_taviq / $lines")" "$(calc "$i_luac / $lines")" \
    "$(peak_kib "$taviq" /S BENCH.CMD OUT.SCR)" "$(peak_kib luac5.4 -p bench.lua)"
done
echo "ratio: taviq's lines per second over luac's (above 1: taviq is faster)"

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
