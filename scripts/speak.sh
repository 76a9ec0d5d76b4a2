#!/usr/bin/env bash
# Speaks its arguments (or standard input) with zsay, after installing what is
# missing and building zsay, zedera.so and VOICE.EXE in build/. Options of zsay pass
# through: scripts/speak.sh --wav hello.wav "Hello, world."
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" --target zsay -j "$(nproc)" >/dev/null
exec "$root/build/bin/zsay" "$@"
