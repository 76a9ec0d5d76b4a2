GOTO NOPE
S30 = "x"
