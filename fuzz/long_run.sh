#!/usr/bin/env bash
# The long fuzz runs, for use before a release: every target the build made, all side
# by side, for MINUTES minutes, each in JOBS processes that share one corpus (each
# reloads what the others found); then per target the executions of all its
# processes, the coverage and features of the final corpus, its size, and the inputs
# kept for crashes, timeouts and memory blow-ups. Exits 1 when any run found one.
#   fuzz/long_run.sh BUILD_DIR WORK_DIR [MINUTES] [JOBS]
#   fuzz/long_run.sh --release BUILD_DIR WORK_DIR [MINUTES]
# BUILD_DIR is a build with -DTAVIQ_FUZZ=ON and its `fuzz` target built. MINUTES 0
# only reports on a WORK_DIR that earlier runs left. TARGETS may name fewer targets.
# --release: one process per target per core in turn, 60 minutes unless MINUTES says.
set -euo pipefail
release=false
if [ "${1:-}" = --release ]; then
  release=true
  shift
fi
build=$(cd "$1" && pwd)
work=$2
if "$release"; then
  minutes=${3:-60}
  jobs=1
else
  minutes=${3:-10}
  jobs=${4:-2}
fi
if [ -n "${TARGETS:-}" ]; then
  read -r -a targets <<<"$TARGETS"
else
  mapfile -t targets < <(cd "$build/bin" && ls fuzz_* | sort)
fi
mkdir -p "$work/findings" "$work/logs"
work=$(cd "$work" && pwd)

options() {
  case "$1" in
    fuzz_parse_statement) echo "-max_len=256 -dict=$build/fuzz/corpus/script.dict" ;;
    fuzz_taviq_run) echo "-max_len=4096 -dict=$build/fuzz/corpus/script.dict" ;;
    fuzz_check_script) echo "-max_len=4096 -dict=$build/fuzz/corpus/script.dict" ;;
    fuzz_fname_cda32) echo "-max_len=300" ;;
    fuzz_read_exceptions|fuzz_lsp|fuzz_voice_decoder) echo "-max_len=16384" ;;
    *) echo "-max_len=4096" ;;
  esac
}

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/corpus/$target" "$build/fuzz/corpus/$target"
  for ((job = 1; job <= jobs && minutes > 0; ++job)); do
    # shellcheck disable=SC2046
    timeout $((minutes * 60 + 120)) "$build/bin/$target" $(options "$target") \
      -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 -reload=1 \
      -print_final_stats=1 -artifact_prefix="$work/findings/$target-" \
      "$work/corpus/$target" "$build/fuzz/corpus/$target" \
      >"$work/logs/$target.$job.log" 2>&1 &
    pids+=($!)
  done
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

# The corpus as files written, and as the inputs a fresh load of it keeps.
printf "%-22s %12s %6s %7s %8s %14s  %s\n" target executions cov ft files kept findings
for target in "${targets[@]}"; do
  executions=$(cat "$work"/logs/"$target".*.log 2>/dev/null |
               sed -n 's/^stat::number_of_executed_units: *//p' | awk '{s += $1} END {print s + 0}')
  # shellcheck disable=SC2046
  final=$("$build/bin/$target" $(options "$target") -runs=0 "$work/corpus/$target" 2>&1 |
          grep -E '^#[0-9]+[[:space:]]+INITED' | tail -1 || true)
  cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$final")
  ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$final")
  files=$(find "$work/corpus/$target" -type f | wc -l)
  kept=$(sed -n 's/.*corp: \([0-9]*\/[0-9]*[A-Za-z]*\).*/\1/p' <<<"$final")
  found=$(find "$work/findings" -name "$target-*" -type f | wc -l)
  printf "%-22s %12s %6s %7s %8s %14s  %s\n" "$target" "$executions" "$cov" "$ft" "$files" "$kept" "$found"
done
exit "$status"
