-- Run by nvim_test.sh in a headless Neovim that has opened the fixture script with
-- taviq.lua loaded: checks the diagnostics the editor received, a completion and a
-- go-to-definition, prints what it saw and leaves with 0 when all of it holds.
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

local attached = vim.wait(10000, function() return next(vim.lsp.buf_get_clients(buf)) ~= nil end, 20)
check(attached, "the server attached to the script")
local got = vim.wait(10000, function() return #vim.diagnostic.get(buf) >= 2 end, 20)
check(got, "diagnostics arrived")
local found = {}
for _, d in ipairs(vim.diagnostic.get(buf)) do
  found[(code_of(d) or "?") .. "@" .. d.lnum] = true
  print("     diagnostic " .. (code_of(d) or "?") .. " line " .. (d.lnum + 1) .. ": " .. d.message)
end
check(found["TQ101@2"], "the syntax error on line 3 (TQ101)")
check(found["TQ201@4"], "the undefined label on line 5 (TQ201)")

local uri = vim.uri_from_bufnr(buf)
local function request(method, line, character)
  local replies = vim.lsp.buf_request_sync(buf, method,
    { textDocument = { uri = uri }, position = { line = line, character = character } }, 5000)
  for _, reply in pairs(replies or {}) do
    if reply.result then return reply.result end
  end
  return nil
end

-- After "GOSUB " on line 4 the labels of the script are offered.
local items = request("textDocument/completion", 3, 6) or {}
items = items.items or items
local labels = {}
for _, item in ipairs(items) do labels[item.label] = true end
check(labels["START"] and labels["SUB1"], "completion after GOSUB offers START and SUB1")

-- The reference to SUB1 on line 4 leads to its definition on line 7.
local def = request("textDocument/definition", 3, 7)
if def and def[1] then def = def[1] end
check(def ~= nil and def.range ~= nil and def.range.start.line == 6, "go to definition of SUB1 lands on line 7")

vim.cmd(failures == 0 and "qall!" or "cquit 1")
