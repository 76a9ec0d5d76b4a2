; written on Linux
GOTO END
MESSAGE "skipped"
END:
