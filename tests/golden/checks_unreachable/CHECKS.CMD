GOTO SKIP1
* a comment line
MESSAGE "cannot be reached"
MESSAGE "only the first is reported"
SKIP1:
GOTO SKIP2
; a comment line
SKIP2:
MESSAGE "reached through the label"
RETURN
MESSAGE "after RETURN"
QUIT

(( a syntax error leaves the flag
MESSAGE "after QUIT"
