* writer cases
   SET  ALARM   ON   ; comment
  LOOP1  :
MESSAGE "A;  B"  ; semicolon and doubled blanks kept
MESSAGE "Say `"hi;`" now"
N1 = N2 + 3
S1 = S2(1 : 3)
IF N1 EQ 3 GOTO LOOP1
ON ESCAPE GOSUB LABEL1
N5 = 3
S0 = "ON"
V99 = S0
N 7 = 1
CLEAR (TEXTS)
IF SUCCESS
ELSE MESSAGE "X"
LABEL1:
ABCDEFGH  :
RETURN
