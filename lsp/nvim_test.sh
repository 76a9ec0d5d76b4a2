#!/usr/bin/env bash
# A real editor against the language server: headless Neovim opens a script with
# known errors, its plugin on the runtime path, and nvim_test.lua checks what the
# editor does with it.
#   lsp/nvim_test.sh TAVIQ_CHECK PLUGIN_FOLDER...   the plugin from these folders
#   lsp/nvim_test.sh --installed PREFIX             the plugin and taviq-check installed
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command -v nvim >/dev/null || { echo "nvim_test: nvim is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A private home, so that no user configuration or plugin takes part.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
rtp=()
if [ "$1" = --installed ]; then
  prefix=$(realpath "$2")
  export XDG_DATA_DIRS=$prefix/share PATH=$prefix/bin:$PATH
  unset TAVIQ_CHECK
else
  export TAVIQ_CHECK=$(realpath "$1")
  shift
  for folder in "$@"; do rtp+=(--cmd "set runtimepath^=$(realpath "$folder")"); done
fi
printf 'START:\r\nCLEAR\r\nFOO BAR BAZ\r\nGOSUB SUB1\r\nGOTO NOWHERE\r\nmesage "hi"\r\nIF SUCCESS\r\nCLEAR\r\nENDIF\r\nQUIT\r\nSUB1:\r\nRETURN   ; back\r\nN1 = N1 + 2\r\nSET ALARM ON\r\n' > "$work/T.CMD"
printf '@echo off\r\nrem builds the tree\r\nset A=1\r\ngoto :end\r\n:end\r\n' > "$work/W.cmd"
cd "$work"
timeout 60 nvim --headless -n -i NONE -u NORC "${rtp[@]}" \
  --cmd "nnoremap <leader>ca :echo 'mine'<CR>" T.CMD \
  -c "luafile $here/editor/nvim_test.lua" </dev/null 2>&1 | tr -d '\r'
