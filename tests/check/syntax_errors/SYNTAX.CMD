; every way a line can fail to parse
!!!
	MESSAGE "x" extra
SET HOST
N1 = ((((((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))))))))
GOTO V2LOOP
DO X
