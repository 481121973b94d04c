; Holds the file named on its command line open, shared with nobody, as an
; editor or a virus scanner may, until it is ended; writes $EXEDIR\held once
; it does.
;   makensis -DOUTFILE=holder.exe file_holder.nsi
;   holder.exe C:\path\to\file
Unicode true
Target amd64-unicode
OutFile "${OUTFILE}"
SilentInstall silent
RequestExecutionLevel user
!include FileFunc.nsh
!include LogicLib.nsh

Section
  ${GetParameters} $0
  ; GENERIC_READ, no sharing, OPEN_EXISTING
  System::Call 'kernel32::CreateFileW(w r0, i 0x80000000, i 0, p 0, i 3, i 0, p 0) p .r1'
  ${If} $1 == -1
    SetErrorLevel 1
    Quit
  ${EndIf}
  ; Tells the test it holds the file.
  FileOpen $2 "$EXEDIR\held" w
  FileClose $2
  Sleep 600000
SectionEnd
