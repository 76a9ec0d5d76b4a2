-- Checks scripts (*.CMD) live in Neovim through taviq-check's language server.
-- Load it from your init.lua with `dofile("/path/to/taviq.lua")`, or copy it there.
-- TAVIQ_CHECK names the program when it is not on PATH.
local server = os.getenv("TAVIQ_CHECK") or "taviq-check"

vim.api.nvim_create_autocmd({ "BufRead", "BufNewFile" }, {
  pattern = { "*.CMD", "*.cmd" },
  callback = function(args)
    vim.bo[args.buf].filetype = "taviq"
    local client = vim.lsp.start_client({
      name = "taviq-check",
      cmd = { server, "--lsp" },
      root_dir = vim.fn.fnamemodify(args.file, ":p:h"),
    })
    if client then
      vim.lsp.buf_attach_client(args.buf, client)
    end
  end,
})
