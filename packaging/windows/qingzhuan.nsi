; The per-user installer for Windows players. packaging/windows/release
; compiles it with makensis and these defines:
;   VERSION    the release's version (x.y.z)
;   OUTFILE    the installer to write
;   ICON       the program's icon (.ico)
;   FILES_IN   an include that puts the staged files into $INSTDIR
;   FILES_OUT  an include that deletes exactly those files again, each
;              through RemoveOurFile, then their folders while empty (the
;              installer walks the same list, RemoveOurFile standing for
;              another step, to put the new files in place)
; and, optionally, PUBLISHER_FILE, an include that defines PUBLISHER.
; No administrator rights: everything goes to the player's own folders and
; the player's part of the registry.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestSupportedOS Win10

!include LogicLib.nsh
!include FileFunc.nsh
!include MUI2.nsh
!include "${__FILEDIR__}/wide_string.nsh"
!include "${__FILEDIR__}/signing.nsh"

!define PRODUCT "青砖夜航修改器"
; The maker's name, set at release time (QZ_PUBLISHER, through
; packaging/windows/release); shown in Apps and in the installer's properties.
!ifdef PUBLISHER_FILE
  !include "${PUBLISHER_FILE}"
!endif
!ifndef PUBLISHER
  !define PUBLISHER "${PRODUCT}制作者"
!endif
!define EXE "qingzhuan.exe"
; The folder of our own the program goes in, under whatever folder the player picks.
!define FOLDER_NAME "qingzhuan"
; The running program's window, found also while it is not yet shown.
!define WINDOW_CLASS "QingzhuanWindow"
!define KIT "SkinH_EL.dll"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\qingzhuan"
!define FOLDERID_UserProgramFiles {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}
!define KF_FLAG_CREATE 0x00008000
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_DOWNLOAD "https://go.microsoft.com/fwlink/p/?LinkId=2124703"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} 安装"
UninstallCaption "${PRODUCT} 卸载"
OutFile "${OUTFILE}"
BrandingText " "
; A file that cannot be written stops the install: skipping it would leave
; two versions mixed.
AllowSkipFiles off
; The default when nothing else chooses (.onInit asks Windows for the
; player's programs folder). Its last part is what Browse adds to a folder
; the player picks.
InstallDir "$LOCALAPPDATA\Programs\${FOLDER_NAME}"
; An upgrade goes where the installed version is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "启动${PRODUCT}"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE OwnFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

; The player's data folder, spelled out as Explorer shows it.
!define DATA_FOLDER "$LOCALAPPDATA\${FOLDER_NAME}"
!define MUI_UNCONFIRMPAGE_TEXT_TOP "将从这台电脑上删除${PRODUCT}。你的游戏数据（登录状态、Flash 存档）保存在文件夹 ${DATA_FOLDER} 里，卸载不会删除它；卸载完成后可以选择打开这个文件夹，不再需要时可以手动删除。"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
  SetShellVarContext current
  ; Unless /D= or an installed version chose the folder already.
  ${If} $INSTDIR == "$LOCALAPPDATA\Programs\${FOLDER_NAME}"
    System::Call 'shell32::SHGetKnownFolderPath(g "${FOLDERID_UserProgramFiles}", i ${KF_FLAG_CREATE}, p 0, *p .r1) i .r0'
    ${If} $0 == 0
      !insertmacro WideStringAt $1 $2
      System::Call 'ole32::CoTaskMemFree(p r1)'
      StrCpy $INSTDIR "$2\${FOLDER_NAME}"
    ${EndIf}
  ${EndIf}
  Call OwnFolder
  Call WaitUntilGameClosed
  ; Told before anything is installed; a silent install just goes on.
  Call WebViewRuntimeVersion
  Pop $0
  ${If} $0 == ""
    MessageBox MB_YESNO|MB_ICONEXCLAMATION "${PRODUCT}用 Microsoft Edge WebView2 运行时显示游戏页面，但这台电脑上还没有安装它。$\r$\n$\r$\n请从微软官网下载并安装 WebView2 运行时（常青版引导程序），装好后再启动${PRODUCT}：$\r$\n${WEBVIEW2_DOWNLOAD}$\r$\n$\r$\n现在打开下载页面吗？（安装会继续进行。）" /SD IDNO IDNO webview_done
    ExecShell "open" "${WEBVIEW2_DOWNLOAD}"
    webview_done:
  ${EndIf}
FunctionEnd

; Puts the install into a folder of our own name under the folder chosen
; (with /D=, or typed on the folder page), so that nothing of the player's
; already there is overwritten, and the uninstaller's folders are ours. The
; folder an installed version is in stays where it is.
Function OwnFolder
  Push $0
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIf} $0 != $INSTDIR
    ${DoWhile} $INSTDIR != ""
      StrCpy $0 $INSTDIR 1 -1
      ${IfThen} $0 != "\" ${|} ${ExitDo} ${|}
      StrCpy $INSTDIR $INSTDIR -1
    ${Loop}
    ${GetFileName} "$INSTDIR" $0
    ${If} $0 != "${FOLDER_NAME}"
      StrCpy $INSTDIR "$INSTDIR\${FOLDER_NAME}"
    ${EndIf}
  ${EndIf}
  Pop $0
FunctionEnd

; Waits, with the player, until the program installed here (and, for an
; upgrade, in the folder of the version it replaces) no longer runs: no
; window of its (shown or not yet), its program or kit not held open. Files
; in use cannot be replaced or removed. A copy running from elsewhere (the
; portable zip's) does not count.
; Cancel (and a silent run) stops. Both set $0 to 1 when the program runs.
!macro OurWindowOpen
  FindWindow $1 "${WINDOW_CLASS}"
  ${DoWhile} $1 != 0
    System::Call 'user32::GetWindowThreadProcessId(p r1, *i .r2)'
    ; PROCESS_QUERY_LIMITED_INFORMATION
    System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i r2) p .r2'
    ${If} $2 != 0
      System::Call 'kernel32::QueryFullProcessImageNameW(p r2, i 0, w .r3, *i ${NSIS_MAX_STRLEN}) i .r4'
      System::Call 'kernel32::CloseHandle(p r2)'
      ${If} $4 != 0
      ${AndIf} $3 == "$INSTDIR\${EXE}"
        StrCpy $0 1
      ${EndIf}
    ${EndIf}
    ${IfThen} $0 != 0 ${|} ${ExitDo} ${|}
    FindWindow $1 "${WINDOW_CLASS}" "" 0 $1
  ${Loop}
!macroend
!macro HeldOpen FILE
  ${If} $0 == 0
  ${AndIf} ${FileExists} "${FILE}"
    ; GENERIC_WRITE, shared with nobody, OPEN_EXISTING
    System::Call 'kernel32::CreateFileW(w "${FILE}", i 0x40000000, i 0, p 0, i 3, i 0, p 0) p .r1 ?e'
    Pop $2
    ${If} $2 == 32 ; ERROR_SHARING_VIOLATION
      StrCpy $0 1
    ${ElseIf} $1 != -1
      System::Call 'kernel32::CloseHandle(p r1)'
    ${EndIf}
  ${EndIf}
!macroend
; Sets $0 to 1 when the program installed in FOLDER runs. The checks
; above look at $INSTDIR: it points at FOLDER meanwhile.
!macro GameRunsIn FOLDER
  StrCpy $6 $INSTDIR
  StrCpy $INSTDIR ${FOLDER}
  !insertmacro OurWindowOpen
  !insertmacro HeldOpen "$INSTDIR\${EXE}"
  !insertmacro HeldOpen "$INSTDIR\${KIT}"
  StrCpy $INSTDIR $6
!macroend
!macro GameClosedFunction UN WHAT
  Function ${UN}WaitUntilGameClosed
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    ${Do}
      StrCpy $0 0
      !insertmacro GameRunsIn $INSTDIR
      !if "${UN}" == ""
        ; The upgrade removes a version registered in another folder too.
        ReadRegStr $5 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $0 == 0
        ${AndIf} $5 != ""
        ${AndIf} $5 != $INSTDIR
          !insertmacro GameRunsIn $5
        ${EndIf}
      !endif
      ${IfThen} $0 == 0 ${|} ${ExitDo} ${|}
      ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT}正在运行。$\r$\n$\r$\n请先关闭游戏窗口，然后点“重试”继续${WHAT}；点“取消”则不${WHAT}。$\r$\n$\r$\n如果看不到游戏窗口：按 Ctrl+Shift+Esc 打开任务管理器，在“进程”或“详细信息”里选中 ${EXE}，点“结束任务”，再点“重试”。" /SD IDCANCEL IDRETRY`
        ${ExitDo}
      ${EndIf}
    ${Loop}
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    ${If} $0 != 0
      Pop $0
      DetailPrint "${PRODUCT}正在运行，没有${WHAT}。"
      SetErrorLevel 2
      Abort
    ${EndIf}
    Pop $0
  FunctionEnd
!macroend
!insertmacro GameClosedFunction "" "安装"
!insertmacro GameClosedFunction "un." "卸载"

; Pushes the installed WebView2 runtime's version, or "" when there is none:
; Microsoft's own check, the Evergreen runtime's "pv" value for the machine
; (either registry view) or for this user.
Function WebViewRuntimeVersion
  Push $0
  StrCpy $0 ""
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\${WEBVIEW2_CLIENT}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKLM "SOFTWARE\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\WOW6432Node\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == "0.0.0.0"
    StrCpy $0 ""
  ${EndIf}
  Exch $0
FunctionEnd

; An upgrade never leaves the player without a working game: the new
; version is written whole into a work folder of ours inside the install
; folder, then takes the place of the files it replaces; only then does
; anything of the version before go. Until that point any failure puts back
; what was there, with its uninstaller, shortcut and entry.
!define WORK_NAME "~qingzhuan-setup"
; The install folder; $INSTDIR points elsewhere while the new files are written.
Var Target
; $Target\${WORK_NAME}, "" until the work begins.
Var Work
; Where the new version is written, and where the files it replaces wait
; until it is in place.
Var Staged
Var Replaced
; The first file that could not be put in place (a new one, or one of the
; version before put back), "" while none.
Var Blocked

; Whatever stopped the install (a file write cancelled too), it ends with 2,
; as the running-program check and the work steps do.
Function .onInstFailed
  ${If} $Work != ""
    StrCpy $INSTDIR $Target
    SetOutPath "$TEMP"
    RMDir /r "$Staged"
    RMDir /r "$Work\probe"
    Call ReplacedFileLeft
    ${If} $Blocked == ""
      RMDir /r "$Work"
      ; Only when empty: a folder made for a failed first install.
      RMDir "$INSTDIR"
    ${Else}
      ; The only copy of a file of the version before: it stays, and the
      ; next install puts it back first.
      MessageBox MB_OK|MB_ICONEXCLAMATION "旧版本的一个文件没能放回原处，现在保存在：$\r$\n$Blocked$\r$\n$\r$\n请不要删除文件夹 $Work。再运行一次安装程序时，它会先被放回原处。" /SD IDOK
      DetailPrint "旧版本的文件 $Blocked 没能放回原处，保存在 $Work。"
    ${EndIf}
  ${EndIf}
  SetErrorLevel 2
FunctionEnd

; Sets $Blocked to the first file left in $Replaced, "" when none is.
Function ReplacedFileLeft
  StrCpy $Blocked ""
  ${If} ${FileExists} "$Replaced\*.*"
    ${Locate} "$Replaced" "/L=F /M=*.* /S=" FoundReplacedFile
  ${EndIf}
FunctionEnd
Function FoundReplacedFile
  StrCpy $Blocked $R9
  Push "StopLocate"
FunctionEnd

; A work folder left by an installer that was stopped part-way (ended from
; the task manager, the power gone) may hold the only copy of files of the
; version before, moved aside: they go back to their places first, over the
; new version's files there. Where one cannot, the work folder stays as it
; is and the install stops.
Function PutBackLeftOver
  StrCpy $Blocked ""
  ${If} ${FileExists} "$Replaced\*.*"
    ${Locate} "$Replaced" "/L=F /M=*.* /S=" PutBackLeftOverFile
  ${EndIf}
  ${If} $Blocked != ""
    MessageBox MB_OK|MB_ICONSTOP "上次没有完成的安装把旧版本的一个文件留在了这里，没能放回原处：$\r$\n$Blocked$\r$\n$\r$\n请关闭可能正在使用它的程序后再安装一次；在那之前请不要删除文件夹 $Work。" /SD IDOK
    DetailPrint "没能放回 $Blocked，没有安装。"
    SetErrorLevel 2
    Abort
  ${EndIf}
  ${If} ${FileExists} "$Work\*.*"
    DetailPrint "放回了上次没有完成的安装留下的旧版本文件。"
  ${EndIf}
  RMDir /r "$Work"
FunctionEnd
Function PutBackLeftOverFile
  Push $R0
  Push $R1
  StrLen $R1 $Replaced
  StrCpy $R0 $R9 "" $R1
  ${If} $Blocked == ""
    ${If} ${FileExists} "$Target$R0\*.*"
      StrCpy $R1 ""
    ${Else}
      ${GetParent} "$Target$R0" $R1
      CreateDirectory "$R1"
      StrCpy $R1 "ok"
      ClearErrors
      ${If} ${FileExists} "$Target$R0"
        Delete "$Target$R0"
      ${EndIf}
      Rename "$R9" "$Target$R0"
      ${IfThen} ${Errors} ${|} StrCpy $R1 "" ${|}
    ${EndIf}
    ${IfThen} $R1 == "" ${|} StrCpy $Blocked "$Target$R0" ${|}
  ${EndIf}
  Pop $R1
  Pop $R0
  Push ""
FunctionEnd

; Makes the work folder; stops, telling the player, where the install
; folder cannot be written.
Function StartWork
  StrCpy $Target $INSTDIR
  StrCpy $Work "$INSTDIR\${WORK_NAME}"
  StrCpy $Staged "$Work\new"
  StrCpy $Replaced "$Work\old"
  Call PutBackLeftOver
  ClearErrors
  CreateDirectory "$Staged"
  ${If} ${Errors}
  ${OrIfNot} ${FileExists} "$Staged\*.*"
    MessageBox MB_OK|MB_ICONSTOP "没能写入这个文件夹，${PRODUCT}没有安装：$\r$\n$INSTDIR$\r$\n$\r$\n请换一个你有权写入的文件夹再安装。已安装的版本保持不变。" /SD IDOK
    DetailPrint "没能写入 $INSTDIR，没有安装。"
    SetErrorLevel 2
    Abort
  ${EndIf}
FunctionEnd

; A file that cannot be written (disk full) asks Retry or Cancel there;
; Cancel leaves everything installed before as it was.
Function WriteNewVersion
  StrCpy $INSTDIR $Staged
  SetOutPath "$INSTDIR"
  !include "${FILES_IN}"
  ; Hidden, as the program itself would leave it; being there, the program
  ; never writes in its own folder.
  SetFileAttributes "$INSTDIR\${KIT}" HIDDEN
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  StrCpy $INSTDIR $Target
  SetOutPath "$INSTDIR"
FunctionEnd

; Each of the new version's files, the uninstaller last, by its path under
; the install folder ("\ruffle\ruffle.js").
!macro RemoveOurFile FILE
  StrLen $R1 $INSTDIR
  StrCpy $R0 "${FILE}" "" $R1
  Push $R0
  Call ${EachNewFile}
!macroend
!macro ForEachNewFile FUNCTION
  !define EachNewFile ${FUNCTION}
  Push $R0
  Push $R1
  !include "${FILES_OUT}"
  !insertmacro RemoveOurFile "$INSTDIR\${UNINSTALLER}"
  Pop $R1
  Pop $R0
  !undef EachNewFile
!macroend

; Moves the file of the version before out of the way, into $Replaced, and
; the new one in. A folder where the file goes, or a file that another
; program holds open, asks Retry or Cancel; Cancel sets $Blocked.
Function PlaceNewFile
  Exch $R0
  Push $R1
  ${If} $Blocked == ""
    ${Do}
      ${If} ${FileExists} "$Target$R0\*.*"
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "新版本的一个文件要放在这里，但这里有一个同名的文件夹：$\r$\n$Target$R0$\r$\n$\r$\n请移走这个文件夹后点“重试”；点“取消”则不安装，已安装的版本保持不变。" /SD IDCANCEL IDRETRY next
        StrCpy $Blocked "$Target$R0"
        ${ExitDo}
      ${EndIf}
      ${GetParent} "$Target$R0" $R1
      CreateDirectory "$R1"
      ${GetParent} "$Replaced$R0" $R1
      CreateDirectory "$R1"
      ; (Testing the error flag clears it.)
      ClearErrors
      ${If} ${FileExists} "$Target$R0"
        Rename "$Target$R0" "$Replaced$R0"
      ${EndIf}
      ${IfNot} ${Errors}
        Rename "$Staged$R0" "$Target$R0"
        ${IfNot} ${Errors}
          ${ExitDo}
        ${EndIf}
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "没能替换这个文件，它可能正被别的程序使用：$\r$\n$Target$R0$\r$\n$\r$\n请关闭那个程序后点“重试”；点“取消”则不安装，已安装的版本保持不变。" /SD IDCANCEL IDRETRY next
      StrCpy $Blocked "$Target$R0"
      ${ExitDo}
      next:
    ${Loop}
  ${EndIf}
  Pop $R1
  Pop $R0
FunctionEnd

; Undoes PlaceNewFile: the file of the version before goes back, a new file
; where there was none goes.
Function TakeBackNewFile
  Exch $R0
  ${If} ${FileExists} "$Replaced$R0"
    Delete "$Target$R0"
    Rename "$Replaced$R0" "$Target$R0"
  ${ElseIfNot} ${FileExists} "$Staged$R0"
    Delete "$Target$R0"
  ${EndIf}
  Pop $R0
FunctionEnd

Function PutNewVersionInPlace
  StrCpy $Blocked ""
  !insertmacro ForEachNewFile PlaceNewFile
  ${If} $Blocked != ""
    !insertmacro ForEachNewFile TakeBackNewFile
    DetailPrint "没能把新版本的文件放到 $Blocked，没有安装；已安装的版本保持不变。"
    SetErrorLevel 2
    Abort
  ${EndIf}
FunctionEnd

; The version that was in this folder: its own uninstaller knows its files
; (a newer version's may carry other names: the Flash player's do). It runs
; on empty stand-ins of every file here; a stand-in it deletes is a file of
; its own, which goes unless the new version has it. Files of the player's
; stay.
Function RemoveReplacedVersion
  ${If} ${FileExists} "$Replaced\${UNINSTALLER}"
    Push $0
    ${Locate} "$INSTDIR" "/L=F /M=*.* /S=" MakeStandIn
    CopyFiles /SILENT "$Replaced\${UNINSTALLER}" "$Work\probe\${UNINSTALLER}"
    ClearErrors
    ; _?= runs it in place and waits for it.
    ExecWait '"$Work\probe\${UNINSTALLER}" /S _?=$Work\probe' $0
    ${IfNot} ${Errors}
      !insertmacro ForEachNewFile MakeStandInOf
      ${Locate} "$INSTDIR" "/L=F /M=*.* /S=" RemoveIfTheReplacedVersions
    ${EndIf}
    Pop $0
  ${EndIf}
FunctionEnd

; Whether $R9, a file Locate found, is in the work folder; $R0 its path
; under the install folder otherwise.
!macro OutsideWork
  StrLen $R1 "$Work\"
  StrCpy $R0 $R9 $R1
  ${If} $R0 == "$Work\"
    StrCpy $R0 ""
  ${Else}
    StrLen $R1 $INSTDIR
    StrCpy $R0 $R9 "" $R1
  ${EndIf}
!macroend
Function MakeStandIn
  Push $R0
  Push $R1
  !insertmacro OutsideWork
  ${If} $R0 != ""
    Push $R0
    Call MakeStandInOf
  ${EndIf}
  Pop $R1
  Pop $R0
  Push ""
FunctionEnd
Function MakeStandInOf
  Exch $R0
  Push $R1
  ${GetParent} "$Work\probe$R0" $R1
  CreateDirectory "$R1"
  FileOpen $R1 "$Work\probe$R0" w
  FileClose $R1
  Pop $R1
  Pop $R0
FunctionEnd
Function RemoveIfTheReplacedVersions
  Push $R0
  Push $R1
  !insertmacro OutsideWork
  ${If} $R0 != ""
  ${AndIfNot} ${FileExists} "$Work\probe$R0"
    Delete "$R9"
  ${EndIf}
  Pop $R1
  Pop $R0
  Push ""
FunctionEnd

; A version registered in another folder goes too (one install, one entry),
; by its own uninstaller, now that the new version is complete. What it
; cannot remove stays; the new version is installed all the same.
Function RemoveVersionElsewhere
  Push $0
  Push $1
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
  ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
    DetailPrint "删除已安装的旧版本：$0"
    ClearErrors
    StrCpy $1 ""
    ExecWait '"$0\${UNINSTALLER}" /S _?=$0' $1
    ${If} ${Errors}
    ${OrIf} $1 != 0
      MessageBox MB_OK|MB_ICONEXCLAMATION "新版本已经安装好，但没能删除旧版本的全部文件（可能有文件正在使用）：$\r$\n$0$\r$\n$\r$\n可以以后手动删除这个文件夹。" /SD IDOK
    ${Else}
      ; Running in place, the uninstaller could not delete itself.
      Delete "$0\${UNINSTALLER}"
      RMDir "$0"
    ${EndIf}
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

Section
  Call WaitUntilGameClosed
  Call StartWork
  Call WriteNewVersion
  Call PutNewVersionInPlace
  ; The new version is complete: now what was there before goes. Either
  ; uninstaller removes the shortcut and the entry: they are written after.
  Call RemoveReplacedVersion
  Call RemoveVersionElsewhere
  RMDir /r "$Work"
  StrCpy $Work ""

  CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" "${PRODUCT}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

SectionEnd

Function un.onInit
  SetShellVarContext current
  Call un.WaitUntilGameClosed
FunctionEnd

; The first of our files that could not be removed, "" while none.
Var KeptFile
!ifmacrodef RemoveOurFile
  !macroundef RemoveOurFile
!endif
!macro RemoveOurFile FILE
  Delete "${FILE}"
  ${If} ${FileExists} "${FILE}"
  ${AndIf} $KeptFile == ""
    StrCpy $KeptFile "${FILE}"
  ${EndIf}
!macroend

Section Uninstall
  Call un.WaitUntilGameClosed
  StrCpy $KeptFile ""
  ; What a program stopped while writing its kit may have left.
  !insertmacro RemoveOurFile "$INSTDIR\.${KIT}.*.tmp"
  !include "${FILES_OUT}"
  ; While files of ours remain, the entry in the list of installed programs
  ; and the uninstaller stay, so the player can finish the job.
  ${If} $KeptFile != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "有文件正在使用，没能删除：$\r$\n$KeptFile$\r$\n$\r$\n请关闭${PRODUCT}后再卸载一次。" /SD IDOK
    DetailPrint "没能删除 $KeptFile，卸载没有完成。"
    SetErrorLevel 2
    Abort
  ${EndIf}
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only when empty: the player may keep things of their own in it.
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${If} ${FileExists} "${DATA_FOLDER}\*.*"
    DetailPrint "你的游戏数据仍保存在 ${DATA_FOLDER}，没有被删除。"
    MessageBox MB_YESNO|MB_ICONINFORMATION "${PRODUCT}已经卸载。$\r$\n$\r$\n你的游戏数据（登录状态、Flash 存档）仍保存在：$\r$\n${DATA_FOLDER}$\r$\n$\r$\n要换电脑继续玩，可以把这个文件夹复制到新电脑的同一位置；不再需要时可以删除它。$\r$\n$\r$\n现在打开这个文件夹吗？" /SD IDNO IDNO data_folder_done
    ExecShell "open" "${DATA_FOLDER}"
    data_folder_done:
  ${EndIf}
SectionEnd
