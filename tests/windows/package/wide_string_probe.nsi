; Reads a short wide string that ends where readable memory ends, through
; the installer's own string reading, and writes what it read to
; $EXEDIR\read.txt. Reading past the string's end faults.
;   makensis -DOUTFILE=probe.exe -DINCLUDE=<packaging/windows> wide_string_probe.nsi
Unicode true
Target amd64-unicode
OutFile "${OUTFILE}"
SilentInstall silent
RequestExecutionLevel user
!include "${INCLUDE}/wide_string.nsh"

Section
  ; Two pages, the second made unreadable.
  System::Call 'kernel32::VirtualAlloc(p 0, p 8192, i 0x3000, i 4) p .r1'
  IntPtrOp $3 $1 + 4096
  System::Call 'kernel32::VirtualProtect(p r3, p 4096, i 1, *i .r4)'
  ; "青砖 ok" and its terminator: 7 characters, the last bytes of the first page.
  IntPtrOp $5 $3 - 14
  System::Call '*$5(&w7 "青砖 ok")'
  !insertmacro WideStringAt $5 $2
  FileOpen $9 "$EXEDIR\read.txt" w
  FileWriteUTF16LE $9 "$2"
  FileClose $9
SectionEnd
