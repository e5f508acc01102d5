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

Section "Install"
  SetShellVarContext all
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
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

!ifdef WITH_WINDOW
  !insertmacro ADD_RULE "$INSTDIR\orvel_config.exe"
!endif
  !insertmacro ADD_RULE "$INSTDIR\orvelctl.exe"
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  ; Removes the rules of both programs, which share the name.
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${FIREWALL_RULE}"'
  Pop $0

  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$INSTDIR\orvel_config.exe"
  Delete "$INSTDIR\orvelctl.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
