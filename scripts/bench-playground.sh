#!/usr/bin/env bash
# The playground page's figures: its compressed load size, and the time to re-check a
# 10,000-line script after an edit in headless Chromium beside the native language
# server's. Builds the page first (target playground) in BUILD (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j "$(nproc)" --target playground lsp_bench >/dev/null
echo "load: $(cat /proc/loadavg)"
/usr/bin/python3 web/bench_playground.py "$build/playground" "$build/bin"
