; comment line 000
; comment line 001
; comment line 002
; comment line 003
; comment line 004
; comment line 005
; comment line 006
; comment line 007
; comment line 008
; comment line 009
; comment line 010
; comment line 011
; comment line 012
; comment line 013
; comment line 014
; comment line 015
; comment line 016
; c
