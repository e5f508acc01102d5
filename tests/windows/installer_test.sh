#!/usr/bin/env bash
# The installer under Wine, in a prefix of its own: a silent install whose
# firewall step fails (netsh is a stand-in that refuses) still succeeds and
# installs the programs, the Start-menu entry and the uninstall entry; the
# installed orvelctl.exe runs, and so does the window program (briefly, on a
# virtual display). While the window (or, as root, orvelctl.exe) of the
# installation runs, the silent uninstall and a silent re-install exit 2 and
# change nothing; once it has ended, both succeed, and the silent uninstall
# leaves nothing behind.
#   installer_test.sh WINE_RUN PREFIX SETUP_EXE NETSH_STUB START_WINDOW RUN_LINE WITH_WINDOW(0|1)
set -euo pipefail
WINE_RUN=${1:?} PREFIX=${2:?} SETUP=${3:?} NETSH_STUB=${4:?} START_WINDOW=${5:?} RUN_LINE=${6:?} WITH_WINDOW=${7:?}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$WINE_RUN" --prefix "$PREFIX" "$@"; }
# Wine would start its own netsh in place of a file of that name.
export ORVEL_WINE_OVERRIDES="netsh.exe=n"

C=$PREFIX/drive_c
DIR="$C/Program Files/Orvel configurator"
WIN_DIR='C:\Program Files\Orvel configurator'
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
        "\"$WIN_DIR\\orvel_config.exe\"" "Orvel") ||
        fail "the installed window program did not show its window or did not end on cancel: $shown"
    echo "$shown"
    grep -qF 'window "Orvel конфигуратор" is up' <<<"$shown" || fail "no main window: $shown"
fi

# While a program of the installation runs: the uninstaller in place (as the
# registry's QuietUninstallString runs it, so that its outcome is seen) and
# the installer exit 2; the uninstaller started plainly returns at once, and
# its copy refuses too. Nothing changes: the files (their times of change
# included), the Start-menu entry, the uninstall entry, the firewall rules.
QUIET="\"$WIN_DIR\\uninstall.exe\" /S _?=$WIN_DIR"
grep -qF '"QuietUninstallString"="\"C:\\Program Files\\Orvel configurator\\uninstall.exe\" /S _?=C:\\Program Files\\Orvel configurator"' \
    "$PREFIX/system.reg" || fail "the registry's QuietUninstallString is not the uninstaller in place"
installation() {
    find "$DIR" "$MENU" -type f -printf '%p %s %T@ %C@\n' | sort
    sed -n "/^\[$KEY\]/,/^\$/p" "$PREFIX/system.reg"
}
before=$(installation)
rm -f "$CALLS"
refused() {  # refused WHAT START_WINDOW_OUTPUT
    local shown line
    shown=$(tr -d '\r' <<<"$2")
    echo "$shown"
    for line in "exit 2: $QUIET" "exit 2: \"$SETUP\" /S"; do
        grep -qxF "$line" <<<"$shown" || fail "while $1 runs, not '$line': $shown"
    done
    [[ $(installation) == "$before" ]] || fail "while $1 ran, the installation changed: $(diff <(echo "$before") <(installation))"
    [[ ! -s $CALLS ]] || fail "while $1 ran, netsh was called: $(cat "$CALLS")"
}
if [[ $WITH_WINDOW == 1 ]]; then
    shown=$(bash "$HERE/with_display.sh" "$WINE_RUN" --prefix "$PREFIX" -- "$START_WINDOW" \
        "\"$WIN_DIR\\orvel_config.exe\"" "Orvel" "$QUIET" "\"$WIN_DIR\\uninstall.exe\" /S" "\"$SETUP\" /S") ||
        fail "the window did not stay up while the uninstaller and the installer ran: $shown"
    refused orvel_config.exe "$shown"
fi
if [[ $(id -u) -eq 0 ]]; then
    # orvelctl.exe searching for 60 s, on a link of its own that leads nowhere.
    NETNS=orvinst$$
    trap 'ip netns del "$NETNS" 2>/dev/null || true' EXIT
    ip netns add "$NETNS"
    ip -n "$NETNS" link add v0 type veth peer name v1
    ip -n "$NETNS" addr add 10.250.0.1/24 dev v0
    for link in lo v0 v1; do ip -n "$NETNS" link set "$link" up; done
    shown=$(bash "$HERE/with_display.sh" "$WINE_RUN" --prefix "$PREFIX" --netns "$NETNS" -- "$START_WINDOW" \
        "\"$WIN_DIR\\orvelctl.exe\" discover --timeout 60000" - "$QUIET" "\"$SETUP\" /S") ||
        fail "orvelctl.exe did not run on while the uninstaller and the installer ran: $shown"
    refused orvelctl.exe "$shown"
else
    echo "not root: the uninstaller and the installer were not tried while orvelctl.exe runs (it needs a network namespace with a link)"
fi

# The program has ended: the re-install succeeds, and so does each way of
# uninstalling. Started plainly, the uninstaller leaves nothing; in place, it
# cannot delete its own running file, which Windows is to delete, with the
# folder, at the next restart.
for way in plainly "in place"; do
    run --wait-all -- "$SETUP" /S || fail "the silent install failed after the program ended"
    [[ -f $DIR/orvelctl.exe && -f $DIR/uninstall.exe ]] || fail "the install after the program ended did not install"
    rm -f "$CALLS"
    if [[ $way == plainly ]]; then
        run --wait-all -- "$WIN_DIR\\uninstall.exe" /S || fail "the silent uninstall failed"
    else
        bash "$HERE/with_display.sh" "$WINE_RUN" --prefix "$PREFIX" -- "$RUN_LINE" "$QUIET" ||
            fail "the silent uninstall in place failed ($?)"
    fi
    grep -q 'advfirewall firewall delete rule name="Orvel configurator (UDP 50025, 50027)"' "$CALLS" ||
        fail "the uninstaller ($way) did not remove the firewall rule"
    rm -f "$CALLS"
    left=$(leftovers)
    if [[ $way == plainly ]]; then
        [[ -z $left ]] || fail "left after the uninstall ($way): $left"
        [[ ! -e $DIR && ! -e $MENU ]] || fail "folders left after the uninstall ($way)"
    else
        # The folder with only the uninstaller, and the registry's note of both.
        [[ $(sort <<<"$left") == "$(printf '%s\n' "$DIR" "$PREFIX/system.reg" | sort)" ]] ||
            fail "left after the uninstall ($way): $left"
        [[ $(ls -A "$DIR") == uninstall.exe ]] || fail "left in the folder after the uninstall ($way): $(ls -A "$DIR")"
        pending=$(grep -F '"PendingFileRenameOperations"' "$PREFIX/system.reg")
        for path in 'Orvel configurator\\uninstall.exe\0\0' 'Orvel configurator\\\0\0'; do
            grep -qF "$path" <<<"$pending" || fail "not to be deleted at the next restart: $path; pending: $pending"
        done
        [[ ! -e $MENU ]] || fail "the Start-menu entry left after the uninstall ($way)"
        ! grep -q "^\[$KEY\]" "$PREFIX/system.reg" || fail "the uninstall entry left after the uninstall ($way)"
    fi
done
echo "installed, ran, refused to change while a program ran, reinstalled and uninstalled plainly and in place"
