#!/usr/bin/env bash
# The installer under Wine, in a prefix of its own: a silent install whose
# firewall step fails (netsh is a stand-in that refuses) still succeeds and
# installs the programs, the Start-menu entry and the uninstall entry; the
# installed orvelctl.exe runs, and so does the window program (briefly, on a
# virtual display); the silent uninstall leaves nothing behind.
#   installer_test.sh WINE_RUN PREFIX SETUP_EXE NETSH_STUB START_WINDOW WITH_WINDOW(0|1)
set -euo pipefail
WINE_RUN=${1:?} PREFIX=${2:?} SETUP=${3:?} NETSH_STUB=${4:?} START_WINDOW=${5:?} WITH_WINDOW=${6:?}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$WINE_RUN" --prefix "$PREFIX" "$@"; }
# Wine would start its own netsh in place of a file of that name.
export ORVEL_WINE_OVERRIDES="netsh.exe=n"

C=$PREFIX/drive_c
DIR="$C/Program Files/Orvel configurator"
MENU="$C/ProgramData/Microsoft/Windows/Start Menu/Programs/Orvel configurator"
KEY='Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\OrvelConfigurator'
CALLS=$C/netsh_calls.txt

# Whatever of ours is in the prefix: files named after us and registry keys;
# and on this machine's desktop, where Wine's menu builder (off in
# wine_run.sh) would put the Start-menu entry.
leftovers() {
    find "$C" -iname '*orvel*' 2>/dev/null
    grep -il 'orvel' "$PREFIX"/*.reg 2>/dev/null || true
    find "${XDG_DATA_HOME:-$HOME/.local/share}" "${XDG_CONFIG_HOME:-$HOME/.config}" -iname '*orvel*' -newer "$SETUP" 2>/dev/null || true
}

# An earlier run that failed half-way may have left an installation: start
# from a fresh prefix then (made on first use, 10-20 s).
if [[ -d $C && -n $(leftovers) ]]; then
    rm -rf "$PREFIX"
fi
[[ -f $PREFIX/system.reg ]] || run -- cmd /c exit 0 >/dev/null
cp "$NETSH_STUB" "$C/windows/system32/netsh.exe"
rm -f "$CALLS"
[[ -z $(leftovers) ]] || fail "the prefix holds our files before the install: $(leftovers)"

run --wait-all -- "$SETUP" /S || fail "the silent install failed although only the firewall step did"
for file in orvelctl.exe uninstall.exe LICENSE.txt; do
    [[ -f $DIR/$file ]] || fail "$file not installed"
done
if [[ $WITH_WINDOW == 1 ]]; then
    [[ -f $DIR/orvel_config.exe ]] || fail "orvel_config.exe not installed"
    [[ -f "$MENU/Orvel configurator.lnk" ]] || fail "no Start-menu entry"
fi
grep -q "^\[$KEY\]" "$PREFIX/system.reg" || fail "no uninstall entry in the registry"
grep -q 'advfirewall firewall add rule name="Orvel configurator (UDP 50025, 50027)" dir=in action=allow protocol=UDP localport=50025,50027 program="C:\\Program Files\\Orvel configurator\\orvelctl.exe" enable=yes' "$CALLS" ||
    fail "the firewall rule for orvelctl.exe was not asked for; netsh got: $(cat "$CALLS" 2>/dev/null)"
if [[ $WITH_WINDOW == 1 ]]; then
    grep -q 'program="C:\\Program Files\\Orvel configurator\\orvel_config.exe"' "$CALLS" ||
        fail "the firewall rule for orvel_config.exe was not asked for"
fi

help=$(run -- "C:\\Program Files\\Orvel configurator\\orvelctl.exe" --help) || fail "the installed orvelctl.exe did not run"
grep -q 'discover' <<<"$help" || fail "orvelctl.exe --help printed no usage: $help"
if [[ $WITH_WINDOW == 1 ]]; then
    shown=$(bash "$HERE/with_display.sh" "$WINE_RUN" --prefix "$PREFIX" -- "$START_WINDOW" \
        "C:\\Program Files\\Orvel configurator\\orvel_config.exe" "Orvel") ||
        fail "the installed window program did not show its window or did not end on cancel: $shown"
    echo "$shown"
    grep -qF 'window "Orvel конфигуратор" is up' <<<"$shown" || fail "no main window: $shown"
fi

run --wait-all -- "C:\\Program Files\\Orvel configurator\\uninstall.exe" /S || fail "the silent uninstall failed"
grep -q 'advfirewall firewall delete rule name="Orvel configurator (UDP 50025, 50027)"' "$CALLS" ||
    fail "the uninstaller did not remove the firewall rule"
rm -f "$CALLS"
left=$(leftovers)
[[ -z $left ]] || fail "left after the uninstall: $left"
[[ ! -e $DIR && ! -e $MENU ]] || fail "folders left after the uninstall"
echo "installed, ran, uninstalled; nothing left"
