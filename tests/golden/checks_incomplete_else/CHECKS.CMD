* IF on line 3, ELSE on line 7, no ENDI
N1 = 1
IF N1 EQ 1
  MESSAGE "one"
  N2 = 2
  N3 = 3
ELSE
  MESSAGE "other"
