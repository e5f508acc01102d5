#!/usr/bin/env bash
# Opens orvel_config in a virtual lab of simulated devices (scripts/lab.sh):
# four devices, in settings and application mode, on the lab's two subnets.
#
#   scripts/demo.sh
#
# With a local display ($DISPLAY such as :0, or $WAYLAND_DISPLAY) the window
# opens there for you to use; the lab goes down when you close it, or when
# the script gets TERM or INT (kill PID, Ctrl-C), which end the window. Without
# one, the window runs on a virtual display (Xvfb) for a short scripted tour
# (search, select, a CAN speed, a switch) whose screenshots land in a folder
# named at the end. Builds into build/ first if needed (cmake, reusing what is
# there; a new build/ without the tests) and installs the missing packages it
# needs: those of scripts/deps/build.txt and e2e.txt (scripts/install_deps.sh).
#
# Network namespaces need root: as another user the script builds as that
# user, then runs itself again with sudo; without sudo it says at once what
# to run as root, before building anything. Run as root (su, sudo) in a
# checkout that belongs to someone else, it gives what it wrote there, the
# build and the screenshots, back to the checkout's owner. The configurator
# then runs as root in the lab's host namespace and still reaches your X
# server: it talks over the unix socket /tmp/.X11-unix/X<n>, which network
# namespaces do not separate, with your X authority file passed along
# ($XAUTHORITY, else the checkout owner's ~/.Xauthority, which su does not
# pass on). A display reached over TCP (ssh -X, DISPLAY=localhost:10.0) is out
# of the lab's reach; then the virtual display is used.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$ROOT/build
LAB=${ORVEL_DEMO_LAB:-demo}  # another name keeps a test off a running demo
say() { echo "demo: $*"; }

if [ "$(id -u)" -ne 0 ] && ! command -v sudo > /dev/null; then
    say "the demo's virtual lab uses network namespaces, which need root, and sudo is not installed."
    say "As root (for example with su), run:"
    echo "    bash $ROOT/scripts/demo.sh"
    say "it installs what is missing, builds into $BUILD and opens the window on your display when it can reach it."
    exit 1
fi

# shellcheck source=tree_owner.sh
source "$ROOT/scripts/tree_owner.sh"
OWNER=$(orvel_tree_owner "$ROOT")
LAB_UP=0
finish() {
    local rc=$?
    if [ "$LAB_UP" = 1 ]; then
        orvel_lab_down "$LAB" || true
        say "lab down (device logs kept in $(orvel_lab_dir "$LAB"))"
    fi
    orvel_give_back "$ROOT" "$BUILD"
    exit "$rc"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ "${ORVEL_DEMO_BUILT:-0}" != 1 ]; then
    bash "$ROOT/scripts/install_deps.sh" "$ROOT/scripts/deps/build.txt" "$ROOT/scripts/deps/e2e.txt"
    if [ ! -f "$BUILD/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
    fi
    cmake --build "$BUILD" --target orvel_config orvel_devsim
fi

if [ "$(id -u)" -ne 0 ]; then
    say "the lab's network namespaces need root: running again with sudo"
    # sudo resets the environment; the display and its authority go along by name.
    if [ -n "${DISPLAY:-}" ] && [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then
        export XAUTHORITY=$HOME/.Xauthority
    fi
    keep=(ORVEL_DEMO_BUILT=1)
    for name in DISPLAY XAUTHORITY WAYLAND_DISPLAY XDG_RUNTIME_DIR; do
        [ -n "${!name:-}" ] && keep+=("$name=${!name}")
    done
    exec sudo env "${keep[@]}" bash "$0" "$@"
fi

# su passes DISPLAY on but not the X authority, which is the user's own.
if [ -n "${DISPLAY:-}" ] && [ -z "${XAUTHORITY:-}" ] && [ "${OWNER%%:*}" -ne 0 ]; then
    owner_home=$(getent passwd "${OWNER%%:*}" | cut -d: -f6) || owner_home=
    if [ -n "$owner_home" ] && [ -f "$owner_home/.Xauthority" ]; then
        export XAUTHORITY=$owner_home/.Xauthority
    fi
fi

# shellcheck source=lab.sh
source "$ROOT/scripts/lab.sh"
orvel_lab_down "$LAB"  # what a killed earlier run left behind
LAB_UP=1
orvel_lab_up "$LAB" --devsim "$BUILD/tools/devsim/orvel_devsim"
orvel_lab_status "$LAB"
eval "$(orvel_lab_env "$LAB")"
PROGRAM=$BUILD/app/orvel_config

# A display this machine serves through a unix socket: ":N", ":N.S" or "unix:N".
local_x() { [[ ${DISPLAY:-} =~ ^(unix)?:[0-9]+(\.[0-9]+)?$ ]]; }

if local_x; then
    say "opening the window on display $DISPLAY; close it with 'Завершение работы' or Escape"
    orvel_lab_run_stoppable "$LAB" env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY="$DISPLAY" \
        ${XAUTHORITY:+XAUTHORITY="$XAUTHORITY"} "$PROGRAM"
elif [ -n "${WAYLAND_DISPLAY:-}" ] && [ -n "${XDG_RUNTIME_DIR:-}" ]; then
    say "opening the window on Wayland display $WAYLAND_DISPLAY; close it with 'Завершение работы' or Escape"
    orvel_lab_run_stoppable "$LAB" env QT_QPA_PLATFORM="wayland;xcb" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
        XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" "$PROGRAM"
else
    [ -n "${DISPLAY:-}" ] && say "display $DISPLAY is not reachable from the lab's namespace: using a virtual one"
    SHOTS=$BUILD/demo-screenshots
    rm -rf "$SHOTS"
    mkdir -p "$SHOTS"
    mkdir -m 700 "$SHOTS/run"
    say "no display: a scripted tour on a virtual display (about half a minute)"
    status=0
    orvel_lab_run_stoppable "$LAB" env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS PYTHONDONTWRITEBYTECODE=1 \
        XDG_RUNTIME_DIR="$SHOTS/run" dbus-run-session -- /usr/bin/python3 "$ROOT/tests/e2e/operator_e2e.py" \
        --tour demo --program "$PROGRAM" --lab-dir "$ORVEL_LAB_DIR" --out "$SHOTS" \
        2> >(grep -v '^dbus-daemon' >&2) || status=$?
    rm -rf "$SHOTS/run"
    say "screenshots of the tour: $SHOTS"
    exit "$status"
fi
