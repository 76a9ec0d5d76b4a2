DO
  GOTO OUT
  MESSAGE "inside the loop"
UNTIL SUCCESS
OUT:
MESSAGE "done"
