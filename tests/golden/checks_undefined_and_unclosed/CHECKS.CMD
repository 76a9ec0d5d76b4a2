* the end-of-run listings in their order
IF N1 EQ 0
  GOTO NOWHERE
MESSAGE "reached: the GOTO is inside the IF"
