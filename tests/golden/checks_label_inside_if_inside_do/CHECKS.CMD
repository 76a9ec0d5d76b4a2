* the warning names the innermost domain
DO
  IF SUCCESS
INNER:
  ENDIF
AGAIN:
UNTIL SUCCESS
