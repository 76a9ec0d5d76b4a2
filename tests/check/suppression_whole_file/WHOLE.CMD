GOTO DONE
MESSAGE "unreachable, silenced by the comment below"
* taviq-check: disable-file=TQ205
GOTO NOWHERE
GOTO ELSEWHERE ; taviq-check: disable-file=TQ201,TQ997
DONE:
ENDIF
