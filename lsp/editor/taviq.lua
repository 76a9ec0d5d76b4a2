-- For a source checkout: puts this folder's Neovim plugin (nvim/) on the runtime
-- path. An installation needs none of this: the plugin lies in share/nvim/site.
--   dofile("/path/to/taviq/lsp/editor/taviq.lua")
local here = debug.getinfo(1, "S").source:sub(2):match("(.*/)") or "./"
vim.opt.runtimepath:prepend(here .. "nvim")
