; The per-user installer for Windows players. packaging/windows/release
; compiles it with makensis and these defines:
;   VERSION    the release's version (x.y.z)
;   OUTFILE    the installer to write
;   ICON       the program's icon (.ico)
;   FILES_IN   an include that puts the staged files into $INSTDIR
;   FILES_OUT  an include that deletes exactly those files again, each
;              through RemoveOurFile, then their folders while empty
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

; Waits, with the player, until the program installed here no longer runs:
; no window of its (shown or not yet), its program or kit not held open.
; Files in use cannot be replaced or removed, and a half-replaced install
; would be neither version. A copy running from elsewhere does not count.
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
!macro GameClosedFunction UN WHAT
  Function ${UN}WaitUntilGameClosed
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    ${Do}
      StrCpy $0 0
      !insertmacro OurWindowOpen
      !insertmacro HeldOpen "$INSTDIR\${EXE}"
      !insertmacro HeldOpen "$INSTDIR\${KIT}"
      ${IfThen} $0 == 0 ${|} ${ExitDo} ${|}
      ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT}正在运行。$\r$\n$\r$\n请先关闭游戏窗口，然后点“重试”继续${WHAT}；点“取消”则不${WHAT}。$\r$\n$\r$\n如果看不到游戏窗口：按 Ctrl+Shift+Esc 打开任务管理器，在“进程”或“详细信息”里选中 ${EXE}，点“结束任务”，再点“重试”。" /SD IDCANCEL IDRETRY`
        ${ExitDo}
      ${EndIf}
    ${Loop}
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

; An installed version is removed by its own uninstaller first: it knows
; its files, and a newer version's files may carry other names (the Flash
; player's do). Files of the player's in its folder stay. A version
; installed in another folder goes too: one install, one entry.
Function RemoveInstalledVersion
  Push $0
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
    Push $0
    Call RemoveVersionIn
    ; Running in place, the uninstaller could not delete itself.
    Delete "$0\${UNINSTALLER}"
    RMDir "$0"
  ${EndIf}
  Push $INSTDIR
  Call RemoveVersionIn
  Pop $0
FunctionEnd

; Runs the uninstaller of the version in the folder on the stack, if one is there.
Function RemoveVersionIn
  Exch $0
  Push $1
  ${If} ${FileExists} "$0\${UNINSTALLER}"
    DetailPrint "删除已安装的旧版本：$0"
    ClearErrors
    StrCpy $1 ""
    ; _?= runs it in place and waits for it.
    ExecWait '"$0\${UNINSTALLER}" /S _?=$0' $1
    ${If} ${Errors}
    ${OrIf} $1 != 0
      MessageBox MB_OK|MB_ICONSTOP "没能删除已安装的旧版本（可能有文件正在使用）：$\r$\n$0$\r$\n请关闭${PRODUCT}后重新运行安装程序。" /SD IDOK
      SetErrorLevel 2
      Abort
    ${EndIf}
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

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

Section
  Call WaitUntilGameClosed
  Call RemoveInstalledVersion
  SetOutPath "$INSTDIR"
  ; Windows refuses to overwrite a hidden file.
  ${If} ${FileExists} "$INSTDIR\${KIT}"
    SetFileAttributes "$INSTDIR\${KIT}" NORMAL
  ${EndIf}
  !include "${FILES_IN}"
  ; Hidden, as the program itself would leave it; being there, the program
  ; never writes in its own folder.
  SetFileAttributes "$INSTDIR\${KIT}" HIDDEN
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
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
