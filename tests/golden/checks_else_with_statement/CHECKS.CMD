* an ELSE with a statement completes the IF
N1 = 1
IF N1 EQ 1
  MESSAGE "one"
ELSE MESSAGE "other"
ENDIF
