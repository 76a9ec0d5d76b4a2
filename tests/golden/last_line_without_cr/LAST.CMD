; one
; two