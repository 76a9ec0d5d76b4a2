   SET  ALARM   ON   ; parsed: written in the chosen form
   SET  ALARM   MAYBE ON   ; fails: written partially stripped only
ON   ESCAPE  GOSUB  ; fails too
