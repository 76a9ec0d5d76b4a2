MESSAGE   "kept"   ; a comment
