* a variable written with a minus sign
N-1 = 2
N 1 = N -3 + N4
N5 = 5
