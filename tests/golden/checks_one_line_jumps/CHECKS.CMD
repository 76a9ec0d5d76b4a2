* jumps inside a one-line IF or ELSE record nothing and mark nothing
IF N1 EQ 1 GOTO NOWHERE
MESSAGE "reached"
IF SUCCESS
ELSE GOTO ELSEWHERE
MESSAGE "reached too"
IF FAILURE RETURN
MESSAGE "and here"
