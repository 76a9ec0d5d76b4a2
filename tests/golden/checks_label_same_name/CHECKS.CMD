* names equal in their first 8 characters, or differing only in case
ABCDEFGH1:
ABCDEFGH2:
loop:
LOOP:
Mixed:
GOSUB MIXED
GOSUB abcdefghXYZ
