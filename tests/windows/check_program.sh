#!/usr/bin/env bash
# The form of a built Windows program: 64-bit, its subsystem, imports of
# Windows system DLLs only (everything else linked in), and its resources.
#   check_program.sh EXE gui|console OBJDUMP WINDRES
set -euo pipefail
EXE=${1:?} KIND=${2:?} OBJDUMP=${3:?} WINDRES=${4:?}
NAME=$(basename "$EXE")
fail() { echo "FAIL: $NAME: $*" >&2; exit 1; }

headers=$("$OBJDUMP" -p "$EXE")
grep -q 'file format pei-x86-64' <<<"$headers" || fail "not a 64-bit Windows program"
case $KIND in
    gui) grep -qE 'Subsystem\s+00000002' <<<"$headers" || fail "not in the GUI subsystem" ;;
    console) grep -qE 'Subsystem\s+00000003' <<<"$headers" || fail "not in the console subsystem" ;;
    *) fail "kind must be gui or console" ;;
esac

# What every Windows since 7 has in its system directory.
SYSTEM_DLLS='^(kernel32|user32|gdi32|comctl32|comdlg32|advapi32|shell32|shlwapi|ole32|oleaut32|oleacc|uxtheme|dwmapi|imm32|version|ws2_32|iphlpapi|bcrypt|msvcrt)\.dll$'
dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
[[ -n $dlls ]] || fail "no imports found"
while read -r dll; do
    grep -qiE "$SYSTEM_DLLS" <<<"$dll" || fail "imports $dll, which is no Windows system DLL (not linked statically?)"
done <<<"$dlls"
echo "$NAME imports: $(tr '\n' ' ' <<<"$dlls")"

resources=$("$WINDRES" -i "$EXE" -O rc)
expect() { grep -qF -- "$1" <<<"$resources" || fail "resources lack $2"; }
expect '128 14 /* RT_GROUP_ICON */' "icon 128"
expect '1 VERSIONINFO' "a version resource"
expect "VALUE \"OriginalFilename\", \"$NAME\"" "the file name in the version"
expect '1 24 /* RT_MANIFEST */' "a manifest"
expect 'name=""Microsoft.Windows.Common-Controls"" version=""6.0.0.0""' "common controls 6 in the manifest"
expect 'requestedExecutionLevel level=""asInvoker""' "asInvoker in the manifest"
expect '>PerMonitorV2, PerMonitor</dpiAwareness>' "per-monitor DPI awareness in the manifest"
if [[ $KIND == gui ]]; then
    expect '103, "Windows sockets initialization failed."' "string 103"
fi
echo "$NAME: $KIND program, system DLLs only, icon 128, version, manifest"
