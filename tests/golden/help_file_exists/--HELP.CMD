; a script that happens to be named --HELP.CMD
