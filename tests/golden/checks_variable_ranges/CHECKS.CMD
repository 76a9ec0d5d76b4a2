* S29, V99 and N99 are accepted; S30, V100 and N100 are not
S29 = "last"
V99 = S29
N99 = 99
S30 = "past"
V100 = S29
N100 = 100
N1 = N2 + N100 + N3
