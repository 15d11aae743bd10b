; The Windows installer, made by scripts/release.sh with makensis:
;   makensis -DVERSION=1.2.3 -DFILES=DIR -DSOURCE=REPO -DOUTFILE=FILE installer.nsi
; FILES holds what the portable zip holds: the two programs, README.txt and
; LICENSE.txt.
; It installs for the current user only, without administrator rights, into
; %LOCALAPPDATA%\Programs\Varonel Launcher: a folder the user owns, so the
; launcher can replace itself when it updates. /S installs and uninstalls
; silently.
; A 64-bit installer, like the programs it installs.
Target amd64-unicode
!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Varonel Launcher"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VaronelLauncher"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "Varonel"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 Varonel"

!define MUI_ICON "${SOURCE}/desktop/windows/varonel-launcher.ico"
!define MUI_UNICON "${SOURCE}/desktop/windows/varonel-launcher.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\varonel-launcher.exe"
!insertmacro MUI_PAGE_LICENSE "${SOURCE}/LICENSE.txt"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT} is uninstalled"
!define MUI_FINISHPAGE_TEXT "The program files and the Start-menu shortcut are gone.$\r$\n$\r$\nYour settings and log (the Varonel folder in your user data folder) and everything inside X-Plane were left alone: use Restore originals before uninstalling to put the scenery back."
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${FILES}/varonel-launcher.exe"
  File "${FILES}/varonel-cli.exe"
  File "${FILES}/README.txt"
  File "${FILES}/LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\varonel-launcher.exe" "" "$INSTDIR\varonel-launcher.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Varonel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\varonel-launcher.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there, and what the launcher's own update
; leaves beside its program; the user data folder is elsewhere.
Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\varonel-launcher.exe"
  Delete "$INSTDIR\varonel-launcher.exe.new"
  Delete "$INSTDIR\varonel-launcher.exe.old"
  Delete "$INSTDIR\varonel-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The per-user Programs folder the install may have made goes too, but
  ; only while empty (RMDir without /r leaves a folder with content alone).
  RMDir "$LOCALAPPDATA\Programs"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
