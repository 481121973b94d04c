; With the maker's certificate (packaging/windows/release defines SIGN), the
; uninstaller is signed before it is packed: the one the installer writes is
; signed too.
!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"' = 0
!endif
