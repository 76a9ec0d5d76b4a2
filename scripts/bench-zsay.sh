#!/usr/bin/env bash
# zsay beside espeak-ng: phonemes per second, a whole text to a WAV file, and the time
# to the first sample of a one-word text. Builds zsay and zsay_bench in build/ and
# reads the machine's licence texts, all of them and the GPL once more (over 48,000
# words).
#   scripts/bench-zsay.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target zsay zsay_bench >/dev/null
text=$(mktemp /tmp/zsay-bench-text-XXXXXX)
trap 'rm -f "$text"' EXIT
cat /usr/share/common-licenses/* /usr/share/common-licenses/GPL-3 > "$text"
build/bin/zsay_bench build/bin/zsay "$text" "${1:-5}"
