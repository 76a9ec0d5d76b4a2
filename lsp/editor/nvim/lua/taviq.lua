-- Neovim support for taviq scripts: file type detection by content, one
-- taviq-check --lsp client per project root, the usual key mappings where the
-- user has none, and folds from the server's folding ranges.
-- taviq-check is run from PATH, or as vim.g.taviq_check or $TAVIQ_CHECK names it.
local M = {}

-- Lines that only a Windows batch file holds.
local batch_patterns = {
  "^%s*@", "^%s*::", "^%s*[Rr][Ee][Mm]%f[%s%z]", "%%[%w_]+%%", "%%~?%d", "^%s*:%a",
  "[Ee][Xx][Ii][Tt]%s+/[Bb]", "^%s*[Ss][Ee][Tt][Ll][Oo][Cc][Aa][Ll]", "^%s*[Ss][Ee][Tt]%s+[%w_]+=",
}
-- Lines a script holds: comments, label definitions, SET with an option and a value.
local script_patterns = { "^%s*;", "^%s*%*", "^[%w@^_]+:%s*;?", "^%s*[Ss][Ee][Tt]%s+%a+%s+[^=]+$" }

local function matches(line, patterns)
  for _, p in ipairs(patterns) do
    if line:find(p) then return true end
  end
  return false
end

-- Whether the buffer's first lines read as a script and not as a batch file.
function M.is_script(lines)
  local script = false
  for _, line in ipairs(lines) do
    line = line:gsub("\r$", "")
    if matches(line, batch_patterns) then return false end
    if matches(line, script_patterns) then script = true end
  end
  return script
end

function M.detect(buf)
  if M.is_script(vim.api.nvim_buf_get_lines(buf, 0, 200, false)) then
    vim.bo[buf].filetype = "taviq"
  end
end

-- The project's root: the nearest folder above the file with .git or .editorconfig,
-- else the file's own folder.
function M.root_of(file)
  local dir = vim.fn.fnamemodify(file, ":p:h")
  local here = dir
  while true do
    if vim.fn.isdirectory(here .. "/.git") == 1 or vim.fn.filereadable(here .. "/.editorconfig") == 1 then
      return here
    end
    local up = vim.fn.fnamemodify(here, ":h")
    if up == here then return dir end
    here = up
  end
end

local function command()
  return { vim.g.taviq_check or os.getenv("TAVIQ_CHECK") or "taviq-check", "--lsp" }
end

-- The usual mappings of a language server, each only where the user has none.
local function map_keys(buf)
  local lsp, d = vim.lsp.buf, vim.diagnostic
  local keys = {
    { "n", "gd", lsp.definition }, { "n", "K", lsp.hover }, { "n", "gr", lsp.references },
    { "n", "<C-k>", lsp.signature_help }, { "i", "<C-k>", lsp.signature_help },
    { "n", "<leader>rn", lsp.rename }, { "n", "<leader>ca", lsp.code_action },
    { "n", "<leader>f", function()
      if lsp.format then lsp.format({ async = true }) else lsp.formatting() end
    end },
    { "n", "[d", d.goto_prev }, { "n", "]d", d.goto_next },
  }
  for _, k in ipairs(keys) do
    if vim.fn.maparg(k[2], k[1]) == "" then
      vim.keymap.set(k[1], k[2], k[3], { buffer = buf, silent = true })
    end
  end
end

-- Folds from the server's folding ranges, kept per buffer as fold levels.
local levels = {}
function M.foldexpr(lnum)
  local l = levels[vim.api.nvim_get_current_buf()]
  return l and l[lnum] or 0
end

function M.refresh_folds(buf)
  local params = { textDocument = vim.lsp.util.make_text_document_params(buf) }
  vim.lsp.buf_request(buf, "textDocument/foldingRange", params, function(err, result)
    if err or type(result) ~= "table" or not vim.api.nvim_buf_is_valid(buf) then return end
    local count = vim.api.nvim_buf_line_count(buf)
    local l = {}
    for i = 1, count do l[i] = 0 end
    for _, r in ipairs(result) do
      for i = r.startLine + 1, math.min(r.endLine + 1, count) do l[i] = l[i] + 1 end
    end
    -- A fold starts where a range does, even beside another of the same depth.
    for _, r in ipairs(result) do
      if r.startLine + 1 <= count then l[r.startLine + 1] = ">" .. l[r.startLine + 1] end
    end
    levels[buf] = l
    for _, win in ipairs(vim.fn.win_findbuf(buf)) do
      vim.api.nvim_win_call(win, function() vim.cmd("normal! zx") end)
    end
  end)
end

function M.attach(buf)
  local root = M.root_of(vim.api.nvim_buf_get_name(buf))
  local config = { name = "taviq-check", cmd = command(), root_dir = root }
  config.on_attach = function(_, bufnr)
    map_keys(bufnr)
    vim.wo.foldmethod = "expr"
    vim.wo.foldexpr = "v:lua.require'taviq'.foldexpr(v:lnum)"
    M.refresh_folds(bufnr)
    vim.api.nvim_create_autocmd({ "InsertLeave", "TextChanged" }, {
      buffer = bufnr, callback = function() M.refresh_folds(bufnr) end,
    })
  end
  if vim.lsp.start then
    vim.lsp.start(config, { bufnr = buf })  -- reuses the client of the same root
    return
  end
  -- Neovim 0.7: one client per root, found among those running.
  for _, client in pairs(vim.lsp.get_active_clients()) do
    if client.name == config.name and client.config.root_dir == root then
      vim.lsp.buf_attach_client(buf, client.id)
      return
    end
  end
  local id = vim.lsp.start_client(config)
  if id then vim.lsp.buf_attach_client(buf, id) end
end

return M
