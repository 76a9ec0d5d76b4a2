; six good lines, then a bad one
SET ALARM ON
N1 = 5
MESSAGE "hello"
DO
UNTIL N1 GE 5
MESSAGE N1 + )
