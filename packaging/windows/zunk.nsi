; ZUNK's Windows installer, made by scripts/windows with makensis:
;   makensis -DVERSION=0.601 -DFILES=<files.nsh> -DOUTFILE=<setup.exe> zunk.nsi
; FILES is written by scripts/windows from the portable folder: one list of what is installed and
; one of what the uninstaller deletes, so it removes exactly the files it brought and no other.
; /S installs or uninstalls silently; /D=<folder> (last on the command line) picks the folder.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!ifndef VERSION
!error "VERSION must be given with -D"
!endif
!ifndef FILES
!error "FILES must be given with -D"
!endif
!ifndef OUTFILE
!error "OUTFILE must be given with -D"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZUNK"
!define PUBLISHER "ZUNK developers"

!include "FileFunc.nsh"
!include "x64.nsh"

Name "ZUNK ${VERSION}"
OutFile "${OUTFILE}"
Icon "zunk.ico"
UninstallIcon "zunk.ico"
InstallDir "$PROGRAMFILES64\ZUNK"
BrandingText "ZUNK ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "ZUNK"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "ZUNK ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2026 the ZUNK developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The 64-bit view of the registry and the folders for all users, in both programs.
Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "ZUNK"
    SetOutPath "$INSTDIR"
    !define ZUNK_INSTALL
    !include "${FILES}"
    !undef ZUNK_INSTALL
    WriteUninstaller "$INSTDIR\uninstall.exe"
    SetOutPath "$INSTDIR"
    CreateShortCut "$SMPROGRAMS\ZUNK.lnk" "$INSTDIR\zunk.exe" "" "$INSTDIR\zunk.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "ZUNK"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zunk.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; Add/Remove Programs shows the size in KiB.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
    !define ZUNK_UNINSTALL
    !include "${FILES}"
    !undef ZUNK_UNINSTALL
    Delete "$INSTDIR\uninstall.exe"
    ; Only an empty folder goes: a file the user put there stays, and so does its folder.
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\ZUNK.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
