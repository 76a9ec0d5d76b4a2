-- A taviq script: comments, the language server for the project, key mappings.
if vim.b.did_ftplugin then return end
vim.b.did_ftplugin = true
vim.bo.commentstring = "; %s"
require("taviq").attach(vim.api.nvim_get_current_buf())
