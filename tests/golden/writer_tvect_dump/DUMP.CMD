* a comment line
A:
   SET ALARM ON ; on
BAD LINE

BYE
