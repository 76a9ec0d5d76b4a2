#!/bin/sh
# Regenerates zedera/english.exc from the pronouncing dictionary (festlex-cmu) and the
# fortunes (fortunes, fortunes-min), installing those packages when they are missing,
# then prints the evaluation with and without the new file.
#   generators/excgen/regenerate.sh [BUILD_DIR]    (default: build-excgen at the top)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-excgen}

missing=""
[ -f /usr/share/festival/dicts/cmu/cmudict-0.4.out ] || missing="$missing festlex-cmu"
[ -f /usr/share/games/fortunes/cookie ] || missing="$missing fortunes"
if [ -n "$missing" ]; then
  echo "installing$missing"
  if [ "$(id -u)" -eq 0 ]; then
    apt-get install -y $missing
  else
    sudo apt-get install -y $missing
  fi
fi

cmake -S "$root" -B "$build" -DTAVIQ_VOICE=OFF -DTAVIQ_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target excgen_translate >/dev/null
translator="$build/bin/excgen_translate"
python3 "$root/generators/excgen/generate.py" --translator "$translator" --out "$root/zedera/english.exc"
python3 "$root/generators/excgen/evaluate.py" --translator "$translator" --exceptions "$root/zedera/english.exc"
