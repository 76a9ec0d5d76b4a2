; DIALUP.CMD: calls the office mail system, logs in, fetches the day's
; mail, sends the replies and hangs up. The example script shipped with taviq.
;
; N1 dial attempts, N2 menu choice, S1 number, S2 user name, S3 reply.

SET BAUD 9600
SET DUPLEX FULL
SET CR_IN CR_LF
SET ALARM ON
EMULATE VT100
CLEAR
COLOR (BLUE, WHITE)
ATSAY 1, 10, (YELLOW), "Office mail"

N1 = 0
S1 = "555-0142"                 ; the office system
S2 = "GUEST"

; Dial until the modem connects, five tries at most.
DO
    N1 = N1 + 1
    MESSAGE "Dialling " & S1
    DIAL S1
    WAIT "CONNECT", 45
    IF NOT CONNECTED
        HANGUP
        PAUSE 10
    ENDIF
UNTIL CONNECTED OR N1 GE 5

IF N1 GE 5 GOTO GIVEUP
GOSUB LOGIN

; The main menu answers with one digit.
WAIT "Choice?", 30
GET S3, 1
ATOI S3, N2
SWITCH N2
CASE 1
    GETFILE ZMODEM "MAIL.ZIP"
ENDCASE
CASE 2
    SEND ZMODEM "REPLY.ZIP"
ENDCASE
DEFAULT
    MESSAGE "No mail today"
ENDCASE
ENDSWITCH

IF FOUND
    MESSAGE "Mail received"
ELSE
    MESSAGE "Nothing new"
ENDIF

FOPENO "CALLS.LOG" APPEND
FPUTS "Called " & S1
FCLOSEO
TRANSMIT "BYE^M"
HANGUP
QUIT

LOGIN:
    WAIT "Name?", 20
    TRANSMIT S2 & "^M"
    RETURN

GIVEUP:
    MESSAGE "No answer from " & S1
    EXIT
