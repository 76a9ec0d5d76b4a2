; a comment line
