; one
; two
 never read
!!!
