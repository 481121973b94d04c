; With the maker's certificate (packaging/windows/release defines SIGN), the
; uninstaller is signed before it is packed: the one the installer writes is
; signed too. A signing that fails stops the build (the "= 0").
!ifdef SIGN
  !uninstfinalize '"${SIGN}" --as uninstall.exe "%1"' = 0
!endif
