#!/usr/bin/env bash
# Runs a Windows program under Wine, the way every build and test of ours does:
#   wine_run.sh --prefix DIR [--netns NAME | --netns-path PATH] [--wait-all] [--] PROGRAM.exe [ARG]...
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
# - ORVEL_WINE_OVERRIDES adds to Wine's DLL overrides (WINEDLLOVERRIDES syntax).
# The program's exit status is passed on; 125 means the run could not start.
set -euo pipefail

die() { echo "wine_run.sh: $*" >&2; exit 125; }

PREFIX=${ORVEL_WINE_PREFIX:-}
NETNS=
NETNS_PATH=
while (($#)); do
    case $1 in
        --prefix) PREFIX=${2:?}; shift 2 ;;
        --netns) NETNS=${2:?}; shift 2 ;;
        --netns-path) NETNS_PATH=${2:?}; shift 2 ;;
        --wait-all) export ORVEL_WINE_WAIT_ALL=1; shift ;;
        --inside) shift; break ;;
        --) shift; break ;;
        *) break ;;
    esac
done

# Second stage, already inside the namespace and holding the lock.
if [[ ${ORVEL_WINE_STAGE:-} == inside ]]; then
    ip link set lo up 2>/dev/null || true
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
        [[ -f $WINEPREFIX/system.reg ]] || die "could not make the Wine prefix $WINEPREFIX"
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

(($#)) || die "no program given"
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
