GOTO DONE
* taviq-check: disable=TQ205
MESSAGE "silenced"
DONE:
GOTO AWAY
*taviq-check: disable=TQ205

MESSAGE "not directly after the comment"
GOTO NOWHERE
* TAVIQ-CHECK: disable=tq201, TQ205 because both are known
GOTO NOWHERE
* taviq-check: disable=TQ999,TQ201
GOTO NOWHERE
; taviq-check: disable=TQ201
GOTO NOWHERE
