; The Windows installer of the Orvel configurator (cmake/OrvelPackagingWindows.cmake
; runs makensis with /DVERSION=..., /DSTAGE=folder of the programs, /DOUTFILE=...).
Target amd64-unicode
Unicode true
SetCompressor /SOLID lzma

!ifndef VERSION
  !error "makensis needs /DVERSION="
!endif
!ifndef STAGE
  !error "makensis needs /DSTAGE="
!endif
!ifndef OUTFILE
  !error "makensis needs /DOUTFILE="
!endif

; With a signing key the build passes the command that signs a file in
; place: it signs the uninstaller before it goes into the installer, and the
; installer itself.
!ifdef SIGN_COMMAND
  !uninstfinalize '"${SIGN_COMMAND}" "%1"' = 0
  !finalize '"${SIGN_COMMAND}" "%1"' = 0
!endif

!define PRODUCT "Orvel configurator"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvelConfigurator"
!define FIREWALL_RULE "Orvel configurator (UDP 50025, 50027)"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; The firewall rule and the folder under Program Files need an administrator.
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "Orvel"
VIAddVersionKey "LegalCopyright" "MIT licence"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; ADD_RULE program: lets the devices' replies (UDP 50027) and announcements
; (UDP 50025) reach program. A firewall that refuses leaves the installation
; whole: the operator can still allow the ports by hand.
!macro ADD_RULE program
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall add rule name="${FIREWALL_RULE}" dir=in action=allow protocol=UDP localport=50025,50027 program="${program}" enable=yes'
  Pop $0
  StrCmp $0 "0" +2
    DetailPrint "The firewall rule for ${program} could not be added ($0): allow UDP 50025 and 50027 by hand."
!macroend

; WAIT_CLOSED_FUNCTION: ${un}WaitClosed takes a program's file name from the
; stack and returns once that program of the installation does not run. A
; running program's file will not open for writing (nor be deleted or
; replaced), so such a file is taken as its program running: the operator is
; asked to close it, again until it is closed; Cancel, and a silent run, end
; the run with error level 2 before it has changed anything.
!macro WAIT_CLOSED_FUNCTION un
Function ${un}WaitClosed
  Exch $0
  Push $1
  retry:
    IfFileExists "$INSTDIR\$0" 0 closed
    ClearErrors
    FileOpen $1 "$INSTDIR\$0" a
    IfErrors running
    FileClose $1
    Goto closed
  running:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$0 is running. Close it, then press Retry.$\r$\nCancel leaves ${PRODUCT} as it is." /SD IDCANCEL IDRETRY retry
    DetailPrint "$0 is running: nothing was changed."
    SetErrorLevel 2
    Abort
  closed:
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro WAIT_CLOSED_FUNCTION ""
!insertmacro WAIT_CLOSED_FUNCTION "un."

; WAIT_CLOSED un: both programs, before anything is changed.
!macro WAIT_CLOSED un
  Push "orvel_config.exe"
  Call ${un}WaitClosed
  Push "orvelctl.exe"
  Call ${un}WaitClosed
!macroend

Section "Install"
  SetShellVarContext all
  !insertmacro WAIT_CLOSED ""
  SetOutPath "$INSTDIR"
!ifdef WITH_WINDOW
  File "${STAGE}\orvel_config.exe"
!endif
  File "${STAGE}\orvelctl.exe"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

!ifdef WITH_WINDOW
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\orvel_config.exe" "" "$INSTDIR\orvel_config.exe" 0
!endif

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Orvel"
!ifdef WITH_WINDOW
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvel_config.exe,0"
!endif
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  ; In place ("_?=", unquoted, last), so that a silent caller waits for the
  ; uninstaller and gets its outcome (2: a program runs, nothing removed):
  ; without it the uninstaller returns 0 at once and goes on in a copy of
  ; itself.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

!ifdef WITH_WINDOW
  !insertmacro ADD_RULE "$INSTDIR\orvel_config.exe"
!endif
  !insertmacro ADD_RULE "$INSTDIR\orvelctl.exe"
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  !insertmacro WAIT_CLOSED "un."
  ; Removes the rules of both programs, which share the name.
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${FIREWALL_RULE}"'
  Pop $0

  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$INSTDIR\orvel_config.exe"
  Delete "$INSTDIR\orvelctl.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Run in place ("_?=", as QuietUninstallString runs it), the uninstaller
  ; cannot delete its own running file: Windows deletes it, and the folder,
  ; at the next restart, as it does any file in use.
  IfFileExists "$INSTDIR\uninstall.exe" 0 removed
    Delete /REBOOTOK "$INSTDIR\uninstall.exe"
    RMDir /REBOOTOK "$INSTDIR"
  removed:
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
