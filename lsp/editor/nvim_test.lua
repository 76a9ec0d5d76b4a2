-- Run by nvim_test.sh in a headless Neovim with the plugin on its runtime path and
-- T.CMD open: the file types, the diagnostics, the highlight groups, a rename, a quick
-- fix, formatting and folds, through Neovim's own client. Prints what it saw and
-- leaves with 0 when all of it holds.
local buf = vim.api.nvim_get_current_buf()
local failures = 0
local function check(ok, what)
  print((ok and "ok   " or "FAIL ") .. what)
  if not ok then failures = failures + 1 end
end
local function code_of(d)
  if d.code then return d.code end
  local lsp = d.user_data and d.user_data.lsp
  return lsp and lsp.code
end
local function lines() return vim.api.nvim_buf_get_lines(buf, 0, -1, false) end

check(vim.bo[buf].filetype == "taviq", "T.CMD is a taviq script (" .. vim.bo[buf].filetype .. ")")
local attached = vim.wait(10000, function() return next(vim.lsp.buf_get_clients(buf)) ~= nil end, 20)
check(attached, "the server attached to the script")
check(vim.fn.maparg("gd", "n") ~= "" and vim.fn.maparg("K", "n") ~= "", "gd and K are mapped")
check(vim.fn.maparg("<leader>ca", "n") == ":echo 'mine'<CR>", "a mapping of the user's own is kept")

-- Highlight groups of the syntax file: {line, column (from 1), group}.
for _, want in ipairs({ { 1, 1, "taviqLabelDefinition" }, { 2, 1, "taviqStatement" },
                        { 4, 1, "taviqJump" }, { 4, 7, "taviqLabel" }, { 6, 8, "taviqString" },
                        { 12, 10, "taviqComment" }, { 13, 1, "taviqNumericVar" },
                        { 13, 11, "taviqNumber" }, { 13, 4, "taviqOperator" },
                        { 14, 1, "taviqStatement" }, { 14, 5, "taviqOption" } }) do
  local group = vim.fn.synIDattr(vim.fn.synID(want[1], want[2], 1), "name")
  check(group == want[3], ("line %d column %d is %s (%s)"):format(want[1], want[2], want[3], group))
end

local got = vim.wait(10000, function() return #vim.diagnostic.get(buf) >= 3 end, 20)
check(got, "diagnostics arrived")
local found = {}
for _, d in ipairs(vim.diagnostic.get(buf)) do
  found[(code_of(d) or "?") .. "@" .. d.lnum] = true
  print("     diagnostic " .. (code_of(d) or "?") .. " line " .. (d.lnum + 1) .. ": " .. d.message)
end
check(found["TQ101@2"], "the syntax error on line 3 (TQ101)")
check(found["TQ201@4"], "the undefined label on line 5 (TQ201)")

local uri = vim.uri_from_bufnr(buf)
local function request(method, params)
  params.textDocument = { uri = uri }
  local replies = vim.lsp.buf_request_sync(buf, method, params, 5000)
  for _, reply in pairs(replies or {}) do
    if reply.result then return reply.result end
  end
  return nil
end
local function at(line, character) return { position = { line = line, character = character } } end

-- Rename SUB1 (defined on line 11, called on line 4) to LOGIN.
local p = at(10, 1)
p.newName = "LOGIN"
local edit = request("textDocument/rename", p)
check(edit ~= nil, "rename answered")
if edit then vim.lsp.util.apply_workspace_edit(edit, "utf-16") end
check(lines()[4] == "GOSUB LOGIN" and lines()[11] == "LOGIN:", "SUB1 renamed LOGIN on lines 4 and 11")

-- The quick fix of the misspelt MESSAGE on line 6.
vim.wait(10000, function()
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    if d.lnum == 5 and code_of(d) == "TQ101" then return true end
  end
  return false
end, 20)
local diagnostics = {}
for _, d in ipairs(vim.lsp.diagnostic.get_line_diagnostics(buf, 5)) do table.insert(diagnostics, d) end
local actions = request("textDocument/codeAction", {
  range = { start = { line = 5, character = 0 }, ["end"] = { line = 5, character = 1 } },
  context = { diagnostics = diagnostics },
}) or {}
local fix
for _, a in ipairs(actions) do
  if a.title == "Did you mean message?" then fix = a end
end
check(fix ~= nil, "the quick fix \"Did you mean message?\" is offered")
if fix then vim.lsp.util.apply_workspace_edit(fix.edit, "utf-16") end
check(lines()[6] == "message \"hi\"", "the quick fix applied: " .. tostring(lines()[6]))

-- Format the document.
local edits = request("textDocument/formatting", { options = { tabSize = 8, insertSpaces = true } })
check(edits ~= nil and #edits > 0, "formatting answered with edits")
if edits then vim.lsp.util.apply_text_edits(edits, buf, "utf-16") end
check(lines()[8] == "    CLEAR" and lines()[7] == "IF SUCCESS", "the IF's body indented: " .. tostring(lines()[8]))

-- Folds from the folding ranges: the IF block on lines 7-8.
require("taviq").refresh_folds(buf)
local folded = vim.wait(10000, function() return vim.fn.foldlevel(8) > 0 end, 20)
check(folded, "line 8 lies in a fold")
vim.cmd("normal! zM")
check(vim.fn.foldclosed(8) == 7, "the closed fold starts at the IF on line 7 (" .. vim.fn.foldclosed(8) .. ")")
check(vim.fn.foldclosed(10) == -1, "the line after the ENDIF is in no fold")

-- A Windows batch file keeps its own type.
vim.cmd("edit W.cmd")
check(vim.bo.filetype ~= "taviq", "W.cmd, a batch file, is not a script (" .. vim.bo.filetype .. ")")

vim.cmd(failures == 0 and "qall!" or "cquit 1")
