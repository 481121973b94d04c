; The per-user installer for Windows players. packaging/windows/release
; compiles it with makensis and these defines:
;   VERSION    the release's version (x.y.z)
;   OUTFILE    the installer to write
;   ICON       the program's icon (.ico)
;   FILES_IN   an include that puts the staged files into $INSTDIR
;   FILES_OUT  an include that deletes exactly those files again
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
!include "${__FILEDIR__}/signing.nsh"

!define PRODUCT "青砖夜航修改器"
!define PUBLISHER "The qingzhuan developers"
!define EXE "qingzhuan.exe"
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
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "将从这台电脑上删除${PRODUCT}。你的游戏数据（登录状态、Flash 存档）保存在 %LOCALAPPDATA%\qingzhuan 文件夹里，卸载不会删除它；不再需要时可以手动删除。"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
  SetShellVarContext current
  ; /D= or an installed version chose the folder already.
  ${If} $INSTDIR == ""
    System::Call 'shell32::SHGetKnownFolderPath(g "${FOLDERID_UserProgramFiles}", i ${KF_FLAG_CREATE}, p 0, *p .r1) i .r0'
    ${If} $0 == 0
      System::Call '*$1(&w${NSIS_MAX_STRLEN} .r2)'
      System::Call 'ole32::CoTaskMemFree(p r1)'
      StrCpy $INSTDIR "$2\qingzhuan"
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\qingzhuan"
    ${EndIf}
  ${EndIf}
  ; Told before anything is installed; a silent install just goes on.
  Call WebViewRuntimeVersion
  Pop $0
  ${If} $0 == ""
    MessageBox MB_YESNO|MB_ICONEXCLAMATION "${PRODUCT}用 Microsoft Edge WebView2 运行时显示游戏页面，但这台电脑上还没有安装它。$\r$\n$\r$\n请从微软官网下载并安装 WebView2 运行时（常青版引导程序），装好后再启动${PRODUCT}：$\r$\n${WEBVIEW2_DOWNLOAD}$\r$\n$\r$\n现在打开下载页面吗？（安装会继续进行。）" /SD IDNO IDNO webview_done
    ExecShell "open" "${WEBVIEW2_DOWNLOAD}"
    webview_done:
  ${EndIf}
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
  SetOutPath "$INSTDIR"
  ; An older version's Flash player files carry other names.
  RMDir /r "$INSTDIR\ruffle"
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
FunctionEnd

Section Uninstall
  !include "${FILES_OUT}"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only when empty: a folder the player chose may hold things of their own.
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DetailPrint "你的游戏数据仍保存在 %LOCALAPPDATA%\qingzhuan，没有被删除。"
SectionEnd
