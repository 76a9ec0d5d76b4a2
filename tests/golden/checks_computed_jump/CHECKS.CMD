* jumps to computed targets record no label
S1 = "SOMEWHERE"
GOSUB S1
GOSUB N5
GOSUB "ELSEWHERE"
GOTO S1 & "X"
MESSAGE "unreachable after a computed GOTO"
