SET ALARM ON
  FOO  <  BAR >  2 , X ; not a statement
BYE
