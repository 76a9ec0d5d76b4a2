* N0-N3, N5, N10-N12, N99; N0x0A is N10; N3 twice marks it once
N0 = N1 + N2
N3 = N3 + N5
N0x0A = N 11
MESSAGE S0[N12]
IF N99 EQ 0 N3 = 1
V7 = S1(2 : 3)
