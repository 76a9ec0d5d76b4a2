; nothing to find
N1 = 1
IF N1 EQ 1
  MESSAGE "one"
ENDIF
