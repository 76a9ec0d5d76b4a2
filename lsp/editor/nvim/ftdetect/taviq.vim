" Scripts are *.CMD, as are Windows batch files: the content decides.
autocmd BufNewFile,BufRead *.cmd,*.CMD lua require("taviq").detect(tonumber(vim.fn.expand("<abuf>")))
