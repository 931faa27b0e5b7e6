; ZUNK's Windows installer, made by scripts/windows with makensis:
;   makensis -DVERSION=0.601 -DFILES=<files.nsh> -DLICENSE=<LICENSE.txt> -DOUTFILE=<setup.exe> zunk.nsi
; FILES is written by scripts/windows from the portable folder: what is installed, what the
; uninstaller deletes (exactly the files it brought, no other) and which of them a running ZUNK
; holds open.
;
; For all users (administrator, Program Files, HKLM) or just for the user (no administrator,
; the user's own programs folder, HKCU), each with its own Add/Remove entry; each install mode
; remembers its folder, and a second install is an upgrade there. Switches: /S silent,
; /AllUsers or /CurrentUser, /NoPath leaves PATH as it is, /D=<folder> (last, unquoted) picks the
; folder of a first install.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; A file that cannot be written ends the install ("Installation Aborted"), never skipped: the
; files before it are already replaced, so the page asks for the installer to be run again.
AllowSkipFiles off

!ifndef VERSION
!error "VERSION must be given with -D"
!endif
!ifndef FILES
!error "FILES must be given with -D"
!endif
!ifndef LICENSE
!error "LICENSE must be given with -D"
!endif
!ifndef OUTFILE
!error "OUTFILE must be given with -D"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZUNK"
!define PUBLISHER "ZUNK developers"
!define ENVIRONMENT_ALL "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define ENVIRONMENT_USER "Environment"
; ReadRegStr cuts a value at NSIS_MAX_STRLEN: a PATH that long is left alone, never cut short.
!define PATH_LIMIT 1000

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "ZUNK"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
; The uninstaller takes its mode from the entry that names its own folder, not from a guess.
!define MULTIUSER_NOUNINSTALL
!include "MultiUser.nsh"
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"
!include "x64.nsh"

Name "ZUNK ${VERSION}"
OutFile "${OUTFILE}"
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

Var Upgrade
Var GivenDir
Var DirectoryText

!define MUI_ICON "zunk.ico"
!define MUI_UNICON "zunk.ico"
!define MUI_ABORTWARNING
; The progress page stays until Next: what it says (the PATH it changed, or could not) is seen.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "Installation Aborted"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "ZUNK was not installed completely: run the installer again."
!define MUI_WELCOMEPAGE_TEXT "This installs ZUNK ${VERSION}, the level editor zunk and its command-line companion zunk-cli.$\r$\n$\r$\nAn installed ZUNK is upgraded in its folder. Close ZUNK before you go on."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!define MUI_PAGE_CUSTOMFUNCTION_PRE DirectoryPre
!define MUI_PAGE_CUSTOMFUNCTION_SHOW DirectoryShow
!define MUI_DIRECTORYPAGE_TEXT_TOP "$DirectoryText"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\zunk.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run ZUNK"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Sets $R7 to the first installed program file that cannot be opened for writing: Windows keeps
; a running program's files from being written, so that one is in use.
!macro ZUNK_IN_USE file
    ${If} ${FileExists} "${file}"
    ${AndIf} $R7 == ""
        ClearErrors
        FileOpen $R8 "${file}" a
        ${If} ${Errors}
            StrCpy $R7 "${file}"
        ${Else}
            FileClose $R8
        ${EndIf}
    ${EndIf}
!macroend

; Each function below is needed by the installer and by the uninstaller, which NSIS keeps apart:
; one macro defines both copies.
!macro ZUNK_FUNCTIONS prefix
Function ${prefix}FindInUse
    StrCpy $R7 ""
    !define ZUNK_CHECK
    !include "${FILES}"
    !undef ZUNK_CHECK
FunctionEnd

; Stops before anything is changed while ZUNK or zunk-cli runs from the folder: silently with
; exit code 3, or after asking to close it.
Function ${prefix}WaitUntilFree
retry:
    Call ${prefix}FindInUse
    ${If} $R7 != ""
        ${If} ${Silent}
            SetErrorLevel 3
            Quit
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "ZUNK is running, and this file of it is in use:$\r$\n$R7$\r$\n$\r$\nClose ZUNK and zunk-cli, then press Retry. Cancel leaves everything as it is." IDRETRY retry
        SetErrorLevel 3
        Quit
    ${EndIf}
FunctionEnd

; PathWithout: $R0 a PATH, $R9 an entry; gives $R1, the PATH without every entry equal to $R9
; (in any case, with or without a final backslash), and $R2, how many there were. Empty entries
; and the order stay as they are.
Function ${prefix}PathWithout
    StrCpy $R1 ""
    StrCpy $R2 0
    StrCpy $R3 0
    StrCpy $R4 ""
    StrCpy $R6 0
loop:
    StrCpy $R5 $R0 1 $R3
    ${If} $R5 == ";"
    ${OrIf} $R5 == ""
        ${If} $R4 == $R9
        ${OrIf} $R4 == "$R9\"
            IntOp $R2 $R2 + 1
        ${ElseIf} $R6 == 1
            StrCpy $R1 "$R1;$R4"
        ${Else}
            StrCpy $R1 $R4
            StrCpy $R6 1
        ${EndIf}
        StrCpy $R4 ""
        StrCmp $R5 "" done
    ${Else}
        StrCpy $R4 "$R4$R5"
    ${EndIf}
    IntOp $R3 $R3 + 1
    Goto loop
done:
FunctionEnd
!macroend
!insertmacro ZUNK_FUNCTIONS ""
!insertmacro ZUNK_FUNCTIONS "un."

!macro ZUNK_READ_PATH all
    ClearErrors
    ${If} ${all} == 1
        ReadRegStr $R0 HKLM "${ENVIRONMENT_ALL}" "Path"
    ${Else}
        ReadRegStr $R0 HKCU "${ENVIRONMENT_USER}" "Path"
    ${EndIf}
!macroend

!macro ZUNK_WRITE_PATH all value
    ${If} ${all} == 1
        WriteRegExpandStr HKLM "${ENVIRONMENT_ALL}" "Path" "${value}"
    ${Else}
        WriteRegExpandStr HKCU "${ENVIRONMENT_USER}" "Path" "${value}"
    ${EndIf}
    ; Running programs (Explorer) take the new PATH, so a new console finds zunk-cli.
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

; Removes the PATH entry this copy added ($R9), if any, from the PATH of mode $R8 (1: all users).
!macro ZUNK_REMOVE_PATH_ENTRY prefix
    ReadRegStr $R9 SHCTX "${UNINSTALL_KEY}" "PathEntry"
    ${If} $R9 != ""
        !insertmacro ZUNK_READ_PATH $R8
        StrLen $R3 $R0
        ${If} $R3 >= ${PATH_LIMIT}
            DetailPrint "PATH is too long to change safely: remove $R9 from it yourself."
        ${Else}
            Call ${prefix}PathWithout
            ${If} $R2 > 0
                ReadRegStr $R3 SHCTX "${UNINSTALL_KEY}" "PathCreated"
                ${If} $R1 == ""
                ${AndIf} $R3 == 1
                ${AndIf} $R8 != 1
                    DeleteRegValue HKCU "${ENVIRONMENT_USER}" "Path"
                    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
                ${Else}
                    !insertmacro ZUNK_WRITE_PATH $R8 $R1
                ${EndIf}
                DetailPrint "Removed $R9 from PATH"
            ${EndIf}
        ${EndIf}
        DeleteRegValue SHCTX "${UNINSTALL_KEY}" "PathEntry"
        DeleteRegValue SHCTX "${UNINSTALL_KEY}" "PathCreated"
    ${EndIf}
!macroend

Function RemovePathEntry
    !insertmacro ZUNK_REMOVE_PATH_ENTRY ""
FunctionEnd

Function un.RemovePathEntry
    !insertmacro ZUNK_REMOVE_PATH_ENTRY "un."
FunctionEnd

Section "ZUNK" SecMain
    SectionIn RO
    ; An installed copy of this mode elsewhere than the folder asked for stays the only one.
    ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R0 != ""
    ${AndIf} $R0 != $INSTDIR
        ${IfNot} ${Silent}
            MessageBox MB_OK|MB_ICONSTOP "ZUNK is installed in $R0: it is upgraded there. To install it elsewhere, uninstall it first."
        ${EndIf}
        SetErrorLevel 2
        Quit
    ${EndIf}
    Call WaitUntilFree
    ${If} $Upgrade == 1
        ReadRegStr $R1 SHCTX "${UNINSTALL_KEY}" "DisplayVersion"
        DetailPrint "Upgrading ZUNK $R1 to ${VERSION} in $INSTDIR"
    ${EndIf}
    ; A programs folder that the install makes (the per-user one may not exist yet) goes with it.
    ${GetParent} "$INSTDIR" $R2
    StrCpy $R3 ""
    ${IfNot} ${FileExists} "$R2\*.*"
        StrCpy $R3 $R2
    ${EndIf}
    SetOutPath "$INSTDIR"
    !define ZUNK_INSTALL
    !include "${FILES}"
    !undef ZUNK_INSTALL
    WriteUninstaller "$INSTDIR\uninstall.exe"
    SetOutPath "$INSTDIR"
    CreateShortCut "$SMPROGRAMS\ZUNK.lnk" "$INSTDIR\zunk.exe" "" "$INSTDIR\zunk.exe" 0

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "ZUNK"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zunk.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    ${If} $R3 != ""
        WriteRegStr SHCTX "${UNINSTALL_KEY}" "MadeFolder" "$R3"
    ${EndIf}
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ; Add/Remove Programs shows the size in KiB.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "zunk-cli on PATH" SecPath
    ${If} $MultiUser.InstallMode == "AllUsers"
        StrCpy $R8 1
    ${Else}
        StrCpy $R8 0
    ${EndIf}
    !insertmacro ZUNK_READ_PATH $R8
    ${If} ${Errors}
        StrCpy $R0 ""
        StrCpy $R7 1
    ${Else}
        StrCpy $R7 0
    ${EndIf}
    StrLen $R3 $R0
    StrCpy $R9 $INSTDIR
    ${If} $R3 >= ${PATH_LIMIT}
        DetailPrint "PATH is too long to change safely: add $INSTDIR to it yourself."
    ${Else}
        Call PathWithout
        ${If} $R2 == 0
            ${If} $R0 == ""
                StrCpy $R1 $INSTDIR
            ${Else}
                StrCpy $R5 $R0 1 -1
                ${If} $R5 == ";"
                    StrCpy $R1 "$R0$INSTDIR"
                ${Else}
                    StrCpy $R1 "$R0;$INSTDIR"
                ${EndIf}
            ${EndIf}
            !insertmacro ZUNK_WRITE_PATH $R8 $R1
            WriteRegStr SHCTX "${UNINSTALL_KEY}" "PathEntry" "$INSTDIR"
            WriteRegStr SHCTX "${UNINSTALL_KEY}" "PathCreated" "$R7"
            DetailPrint "Added $INSTDIR to PATH"
        ${EndIf}
    ${EndIf}
SectionEnd

; Unticked on an upgrade: the entry an earlier install added goes.
Section "-PathOff"
    ${IfNot} ${SectionIsSelected} ${SecPath}
        ${If} $MultiUser.InstallMode == "AllUsers"
            StrCpy $R8 1
        ${Else}
            StrCpy $R8 0
        ${EndIf}
        Call RemovePathEntry
    ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} "The editor zunk.exe, zunk-cli.exe, the libraries they need, their licences and the Start-menu entry."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} "Adds the folder to PATH, so that zunk-cli runs from any new console."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    SetRegView 64
    ; /D= is the only way $INSTDIR is set before the install mode picks its folder.
    StrCpy $GivenDir $INSTDIR
    !insertmacro MULTIUSER_INIT
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/NoPath" $R1
    ${IfNot} ${Errors}
        SectionSetFlags ${SecPath} 0
    ${EndIf}
    Call ChooseFolder
FunctionEnd

; The folder of this install mode: the installed one when there is one (an upgrade), else the
; one /D= gave, else the mode's default. A silent upgrade keeps another folder that /D= gave, so
; that it is refused with exit code 2; the pages show the installed folder, locked.
Function ChooseFolder
    StrCpy $Upgrade 0
    ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R0 != ""
        StrCpy $Upgrade 1
        StrCpy $INSTDIR $R0
        ${If} ${Silent}
        ${AndIf} $GivenDir != ""
            StrCpy $INSTDIR $GivenDir
        ${EndIf}
    ${ElseIf} $GivenDir != ""
        StrCpy $INSTDIR $GivenDir
    ${EndIf}
FunctionEnd

Function DirectoryPre
    ; The install mode page may have switched the mode, and so the folder.
    Call ChooseFolder
    ${If} $Upgrade == 1
        ReadRegStr $R1 SHCTX "${UNINSTALL_KEY}" "DisplayVersion"
        StrCpy $DirectoryText "ZUNK $R1 is installed in this folder, and ZUNK ${VERSION} replaces it there. To install ZUNK elsewhere, uninstall it first."
    ${Else}
        StrCpy $DirectoryText "Setup installs ZUNK ${VERSION} in the following folder. To install it in another folder, click Browse and choose it."
    ${EndIf}
FunctionEnd

Function DirectoryShow
    ${If} $Upgrade == 1
        !insertmacro MUI_HEADER_TEXT "Install Location" "ZUNK ${VERSION} goes into the folder of the installed ZUNK."
        FindWindow $R0 "#32770" "" $HWNDPARENT
        GetDlgItem $R1 $R0 1019
        EnableWindow $R1 0
        GetDlgItem $R1 $R0 1001
        EnableWindow $R1 0
        ; The folder field had the focus: without it Enter and Tab would reach nothing.
        GetDlgItem $R1 $HWNDPARENT 1
        SendMessage $HWNDPARENT ${WM_NEXTDLGCTL} $R1 1
    ${EndIf}
FunctionEnd

Var UninstallAll

; The uninstaller's mode is that of the Add/Remove entry naming its own folder; with none, it
; removes its files and leaves every entry, which belongs to another copy.
Function un.onInit
    SetRegView 64
    StrCpy $UninstallAll ""
    ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R0 == $INSTDIR
        StrCpy $UninstallAll 1
        SetShellVarContext all
    ${ElseIf} $R1 == $INSTDIR
        StrCpy $UninstallAll 0
        SetShellVarContext current
    ${EndIf}
FunctionEnd

Section "Uninstall"
    Call un.WaitUntilFree
    !define ZUNK_UNINSTALL
    !include "${FILES}"
    !undef ZUNK_UNINSTALL
    Delete "$INSTDIR\uninstall.exe"
    ; Only an empty folder goes: a file the user put there stays, and so does its folder.
    RMDir "$INSTDIR"
    ${If} $UninstallAll != ""
        StrCpy $R8 $UninstallAll
        Call un.RemovePathEntry
        Delete "$SMPROGRAMS\ZUNK.lnk"
        ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "MadeFolder"
        ${If} $R0 != ""
            RMDir "$R0"
        ${EndIf}
        DeleteRegKey SHCTX "${UNINSTALL_KEY}"
        ; The user's list of installed programs may have begun with this one.
        ${If} $UninstallAll == 0
            DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
        ${EndIf}
    ${EndIf}
SectionEnd
