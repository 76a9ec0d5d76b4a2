#!/usr/bin/env bash
# The installed editor set-up: cmake --install into a scratch prefix, then headless
# Neovim, with only that prefix's share/ and bin/ added, runs the editor test.
#   nvim_installed_test.sh BUILD_DIR NVIM_TEST_SH
set -euo pipefail
scratch=$(mktemp -d /tmp/taviq-nvim-install.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
if ! cmake --install "$1" --prefix "$scratch/usr" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  echo "nvim installed test: cmake --install failed" >&2
  exit 1
fi
for file in ftdetect/taviq.vim ftplugin/taviq.lua lua/taviq.lua syntax/taviq.vim; do
  [ -f "$scratch/usr/share/nvim/site/$file" ] || { echo "share/nvim/site/$file is not installed"; exit 1; }
done
"$2" --installed "$scratch/usr"
