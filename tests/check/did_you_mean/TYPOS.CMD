MESAGE "typo"
mesage "lower case"
GOTU DONE
SET ALRM ON
SET   BAUDD 2400
SET ALRM
XYZZY 1
MESSAGE "known keyword" world
DONE:
