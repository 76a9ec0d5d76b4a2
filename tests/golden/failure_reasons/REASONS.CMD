!!!
SET HOST
N1 = ((((((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))))))))
MESSAGE "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
MESSAGE "Cost: $5" $
IF N1 EQ 1 AND N2 EQ 2 AND N3 EQ 3 AND N4 EQ 4 AND N5 EQ 5 AND N6 EQ 6 AND N7 EQ 7 AND N8 EQ 8 AND ZERO 1 AND ZERO 1 AND ZERO 1 GOTO ABCDEFGH
