#!/usr/bin/env bash
# Runs a Windows program under Wine, the way every build and test of ours does:
#   wine_run.sh --prefix DIR [--netns NAME | --netns-path PATH] [--wait-all]
#               [--dpi N] [--face tahoma|fallback] [--font-probe PROBE.exe] [--] PROGRAM.exe [ARG]...
#   wine_run.sh --prefix DIR [--dpi N] [--face ...] [--font-probe ...] --prepare
#
# - DIR is the Wine prefix of one build folder; it is made on first use
#   (wineboot, 10-20 s) and reused afterwards.
# - The program's sockets belong to the wineserver, not to the program: Wine
#   creates them in the server's network namespace. So the server must start
#   in the namespace the program is meant for, and no server of this prefix
#   may live on from an earlier run somewhere else. Each run therefore holds
#   the prefix's lock, starts its own server and ends it before letting go.
# - Without --netns the program runs in a private namespace of its own, with
#   only loopback up: never in the machine's own network. --netns NAME enters
#   a namespace of `ip netns` (a lab of scripts/lab.sh or a test's), and
#   --netns-path PATH one held by a process (/proc/PID/fd/N, /proc/PID/ns/net).
# - Once the program has ended, what else still runs in the prefix is ended
#   too; --wait-all first waits (at most 120 s) for the processes it started,
#   as an uninstaller that runs on from a copy of itself.
# - The prefix shows what Windows shows: Wine's own fonts (Debian fonts-wine)
#   go into its C:\windows\Fonts, since this Wine does not find them where it
#   is installed and every dialog would otherwise get DejaVu Sans; with
#   --face fallback they stay out, for the face a bare Wine picks. --dpi sets
#   the scaling (LogPixels: 96, 120, 144, 192 for 100-200 %). A prefix keeps
#   the face and scaling it was made with: another setting needs another DIR.
#   With --font-probe (tests/windows/dialog_font_probe.exe) the runner checks
#   once per prefix that "MS Shell Dlg" resolves to Tahoma (or, for the
#   fallback, that it does not) and fails the run when it does not.
#   --prepare makes and checks the prefix and runs nothing.
# - ORVEL_WINE_OVERRIDES adds to Wine's DLL overrides (WINEDLLOVERRIDES syntax).
# The program's exit status is passed on; 125 means the run could not start.
set -euo pipefail

die() { echo "wine_run.sh: $*" >&2; exit 125; }
# A prefix that takes no setting is broken (a make interrupted half-way):
# it goes, so that the next run makes it afresh instead of failing alike.
die_discarding_prefix() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    # Only what is a Wine prefix, never another folder given by mistake.
    [[ -f $WINEPREFIX/system.reg && -d $WINEPREFIX/drive_c ]] && rm -rf "$WINEPREFIX"
    die "$* (the prefix is removed: the next run makes it afresh)"
}
# reg_add KEY VALUE-ARGS...: once more after a pause, for a server still starting.
reg_add() {
    wine reg add "$@" /f >/dev/null 2>&1 || { sleep 1; wine reg add "$@" /f >/dev/null 2>&1; }
}

PREFIX=${ORVEL_WINE_PREFIX:-}
DPI=${ORVEL_WINE_DPI:-96}
FACE=${ORVEL_WINE_FACE:-tahoma}
FONT_PROBE=${ORVEL_WINE_FONT_PROBE:-}
PREPARE=${ORVEL_WINE_PREPARE:-0}
NETNS=
NETNS_PATH=
while (($#)); do
    case $1 in
        --prefix) PREFIX=${2:?}; shift 2 ;;
        --netns) NETNS=${2:?}; shift 2 ;;
        --netns-path) NETNS_PATH=${2:?}; shift 2 ;;
        --wait-all) export ORVEL_WINE_WAIT_ALL=1; shift ;;
        --dpi) DPI=${2:?}; shift 2 ;;
        --face) FACE=${2:?}; shift 2 ;;
        --font-probe) FONT_PROBE=${2:?}; shift 2 ;;
        --prepare) PREPARE=1; shift ;;
        --inside) shift; break ;;
        --) shift; break ;;
        *) break ;;
    esac
done

# The face and scaling of the prefix, set where it is made (or, for a prefix
# made before it had a setting, the first time) and checked once.
prepare_display() {
    local marker=$WINEPREFIX/orvel-display setting="face=$FACE dpi=$DPI" fonts=$WINEPREFIX/drive_c/windows/Fonts
    local found=
    [[ -f $marker ]] && found=$(head -n 1 "$marker")
    if [[ -n $found && ${found%% probe=*} != "$setting" ]]; then
        die "the prefix $WINEPREFIX was made with ${found%% probe=*}, not $setting: use a prefix of its own"
    fi
    if [[ -z $found ]]; then
        mkdir -p "$fonts"
        if [[ $FACE == tahoma ]]; then
            local wine_fonts=(/usr/share/wine/fonts/*.ttf)
            [[ -f ${wine_fonts[0]} ]] || die "no Wine fonts in /usr/share/wine/fonts: install fonts-wine"
            cp "${wine_fonts[@]}" "$fonts/"
        elif [[ -e $fonts/tahoma.ttf ]]; then
            die "the prefix $WINEPREFIX already has Wine's Tahoma: use a prefix of its own for the fallback face"
        fi
        local key
        for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
            reg_add "$key" /v LogPixels /t REG_DWORD /d "$DPI" ||
                die_discarding_prefix "could not set the scaling of $WINEPREFIX"
        done
        wineserver -w
        found=$setting
        echo "$found" >"$marker"
    fi
    [[ -z $FONT_PROBE || $found == *" probe="* ]] && return 0
    [[ -f $FONT_PROBE ]] || die "no font probe at $FONT_PROBE"
    # FACE|FAMILY|BASE UNITS|DPI, e.g. "MS Shell Dlg 2|Tahoma|6x13|96"
    local probed family dpi
    probed=$(wine "$FONT_PROBE" | tr -d '\r') || die "the font probe did not run"
    IFS='|' read -r _ family _ dpi <<<"$probed"
    [[ $dpi == "$DPI" ]] || die "the prefix's scaling is $dpi dpi, not $DPI ($probed)"
    if [[ $FACE == tahoma && $family != Tahoma ]]; then
        die "\"MS Shell Dlg\" resolves to $family, not Tahoma ($probed): are Wine's fonts in $fonts?"
    fi
    if [[ $FACE == fallback && $family == Tahoma ]]; then
        die "\"MS Shell Dlg\" resolves to Tahoma in the fallback prefix ($probed)"
    fi
    echo "$setting probe=$probed" >"$marker"
}

# Second stage, already inside the namespace and holding the lock.
if [[ ${ORVEL_WINE_STAGE:-} == inside ]]; then
    ip link set lo up 2>/dev/null || true
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
        [[ -f $WINEPREFIX/system.reg ]] || die "could not make the Wine prefix $WINEPREFIX"
    fi
    # A program that crashes prints its backtrace and ends: no crash dialog
    # that waits on the display until the test's timeout.
    if ! grep -q '^"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null; then
        reg_add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 ||
            die_discarding_prefix "could not turn off the crash dialog of $WINEPREFIX"
        wineserver -w
    fi
    prepare_display
    if [[ $PREPARE == 1 ]]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
        exit 0
    fi
    rc=0
    wine "$@" || rc=$?
    if [[ ${ORVEL_WINE_WAIT_ALL:-0} == 1 ]]; then
        timeout 120 wineserver -w 2>/dev/null || true
    fi
    # Ends whatever of ours still runs in this prefix (services, devices).
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    exit "$rc"
fi

(($# || PREPARE)) || die "no program given"
[[ $FACE == tahoma || $FACE == fallback ]] || die "--face is tahoma or fallback, not $FACE"
[[ $DPI =~ ^[1-9][0-9]*$ ]] || die "--dpi takes a number of dots per inch, not $DPI"
[[ -z $FONT_PROBE ]] || FONT_PROBE=$(readlink -f "$FONT_PROBE")
export ORVEL_WINE_DPI=$DPI ORVEL_WINE_FACE=$FACE ORVEL_WINE_FONT_PROBE=$FONT_PROBE ORVEL_WINE_PREPARE=$PREPARE
[[ -n $PREFIX ]] || die "no prefix: --prefix DIR or ORVEL_WINE_PREFIX"
mkdir -p "$(dirname "$PREFIX")"
PREFIX=$(cd "$(dirname "$PREFIX")" && pwd)/$(basename "$PREFIX")
export WINEPREFIX=$PREFIX
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko prompts; and no winemenubuilder, which would copy Start-menu
# entries and icons of what a test installs into this machine's own desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${ORVEL_WINE_OVERRIDES:+;$ORVEL_WINE_OVERRIDES}"
export WINEARCH=win64
export ORVEL_WINE_STAGE=inside
SELF=$(readlink -f "${BASH_SOURCE[0]}")

if [[ -n $NETNS ]]; then
    enter=(ip netns exec "$NETNS")
elif [[ -n $NETNS_PATH ]]; then
    enter=(nsenter "--net=$NETNS_PATH")
elif [[ $(id -u) -eq 0 ]]; then
    enter=(unshare --net)
else
    # A user namespace gives an ordinary user a network namespace of its own.
    enter=(unshare --net --map-root-user)
fi

# One run of this prefix at a time (see above); a ctest timeout that kills us
# lets the lock go with the descriptor.
exec 9>"$PREFIX.lock"
flock 9
"${enter[@]}" bash "$SELF" --inside "$@"
