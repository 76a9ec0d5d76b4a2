#!/usr/bin/env bash
# A real editor against the language server: headless Neovim opens a script with
# known errors through taviq.lua and checks what it received (nvim_test.lua).
#   lsp/nvim_test.sh TAVIQ_CHECK
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
server=$(realpath "$1")
command -v nvim >/dev/null || { echo "nvim_test: nvim is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'START:\r\nCLEAR\r\nFOO BAR BAZ\r\nGOSUB SUB1\r\nGOTO NOWHERE\r\nQUIT\r\nSUB1:\r\nRETURN\r\n' > "$work/T.CMD"
cd "$work"
# A private home, so that no user configuration or plugin takes part.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
export TAVIQ_CHECK=$server
timeout 60 nvim --headless -n -i NONE -u "$here/editor/taviq.lua" T.CMD \
  -c "luafile $here/editor/nvim_test.lua" </dev/null 2>&1 | tr -d '\r'
