* DO on line 2 closed by ENDW on line 4
DO
  MESSAGE "loop"
ENDWHILE
