#!/usr/bin/env bash
# zsay beside espeak-ng: how right the phonemes are on the 5,000 most frequent words of
# running text (scripts/bench_words.py), phonemes per second, a whole text to a WAV
# file, the time to the first sample of a one-word text and to the first byte of
# --stdout for the whole text. Builds zsay and zsay_bench
# in build/ and reads the machine's licence texts, all of them and the GPL once more
# (over 48,000 words). Needs the packages festlex-cmu and fortunes.
#   scripts/bench-zsay.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j 4 --target zsay zsay_bench >/dev/null
text=$(mktemp /tmp/zsay-bench-text-XXXXXX)
trap 'rm -f "$text"' EXIT
cat /usr/share/common-licenses/* /usr/share/common-licenses/GPL-3 > "$text"
python3 scripts/bench_words.py build/bin/zsay
echo
build/bin/zsay_bench build/bin/zsay "$text" "${1:-5}"
