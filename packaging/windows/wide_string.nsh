; Copies the NUL-terminated wide string at POINTER (memory the system handed
; over) into OUT. Reads only up to its end: a fixed-size read from a short
; string would run past its allocation. Longer strings are cut at
; NSIS_MAX_STRLEN - 1 characters.
!macro WideStringAt POINTER OUT
  System::Call 'kernel32::lstrcpynW(w .s, p ${POINTER}, i ${NSIS_MAX_STRLEN})'
  Pop ${OUT}
!macroend
