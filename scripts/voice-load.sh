#!/usr/bin/env bash
# Load benchmark of the voice driver link: speaks far more phoneme strings than the
# driver's queue holds (at least 20 times its capacity, by default 10,000 strings of
# about 45 bytes against 16 KB) through the real module and VOICE.EXE, with zsay -P,
# the speech written to a scratch WAV file that is removed afterwards. Checks from the
# driver's journal that every string arrived, in order, and prints the strings sent
# and received, the driver's peak queue and memory, and the time per speak call.
#   scripts/voice-load.sh [build-dir] [strings]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
strings=${2:-10000}
zsay=$build/bin/zsay
[ -x "$zsay" ] || { echo "voice-load: no $zsay (build the zsay target first)" >&2; exit 2; }

scratch=$(mktemp -d /tmp/voice-load.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# One string per line: a short sound and a number that makes each string its own;
# the digits are no phoneme codes, so they fill the queue without making sound.
awk -v n="$strings" 'BEGIN { for (i = 0; i < n; i++) printf "AA B %07d 99999999999999999999999999999\n", i }' \
  >"$scratch/text"
sed 's/$/$/' "$scratch/text" >"$scratch/expected"

start=$(date +%s.%N)
"$zsay" -E -P -w "$scratch/speech.wav" -j "$scratch/journal" <"$scratch/text"
end=$(date +%s.%N)

# The journal quotes each string; these have no byte that needs escaping.
sed -n 's/^speak "\(.*\)" -> 0x0000$/\1/p' "$scratch/journal" >"$scratch/received"
sent=$(wc -l <"$scratch/expected")
received=$(wc -l <"$scratch/received")
bytes=$(wc -c <"$scratch/expected")
peak=$(sed -n 's/^# peak speech queue \([0-9]*\) of \([0-9]*\) bytes, peak memory \([0-9]*\) kB$/\1 \2 \3/p' \
  "$scratch/journal")
read -r peak_queue capacity peak_kb <<<"${peak:-0 0 0}"
wav_bytes=$(stat -c %s "$scratch/speech.wav")
echo "strings sent:        $sent ($bytes bytes, $((bytes / (capacity > 0 ? capacity : 1)))x the queue's $capacity bytes)"
echo "strings received:    $received"
echo "peak driver queue:   $peak_queue bytes"
echo "peak driver memory:  $peak_kb kB"
echo "WAV written:         $wav_bytes bytes (removed)"
awk -v s="$start" -v e="$end" -v n="$sent" \
  'BEGIN { printf "time per speak call: %.1f us (%.2f s in all)\n", (e - s) * 1e6 / n, e - s }'
if ! cmp -s "$scratch/expected" "$scratch/received"; then
  echo "voice-load: the journal's strings differ from those sent (first difference below)" >&2
  diff "$scratch/expected" "$scratch/received" | head -5 >&2
  exit 1
fi
if grep -q 'dropped' "$scratch/journal"; then
  echo "voice-load: the driver dropped speech" >&2
  exit 1
fi
echo "every string arrived, in order"
