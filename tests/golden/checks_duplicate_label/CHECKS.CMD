* LOOP is defined on lines 5 and 9
GOSUB LOOP
MESSAGE "first"
QUIT
LOOP:
RETURN
* the same label again on line 9
* (this line keeps the numbering)
LOOP:
RETURN
