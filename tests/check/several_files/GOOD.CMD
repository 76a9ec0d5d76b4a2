MESSAGE "fine"
BYE
