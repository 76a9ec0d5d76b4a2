GOTO L1
; taviq-check: disable=TQ205
MESSAGE "after a ; comment line"
L1:
GOTO L2
MESSAGE "trailing"   ; taviq-check: disable=TQ205
L2:
GOTO L3
MESSAGE "in quotes ; taviq-check: disable=TQ205"
L3:
GOTO NOWHERE ; taviq-check: disable=TQ201 a reason
L4:
GOTO NOWHERE ; TAVIQ-CHECK: disable=tq998, TQ201
L5:
GOTO ELSEWHERE ; not a directive
