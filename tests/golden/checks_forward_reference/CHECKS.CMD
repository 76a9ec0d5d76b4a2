* a label named before it is defined
GOSUB LATER
GOTO DONE
LATER:
RETURN
DONE:
