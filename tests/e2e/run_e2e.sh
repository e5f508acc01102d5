#!/usr/bin/env bash
# End-to-end test: the shipped orvel_config on a virtual X display in the host
# namespace of a private lab (scripts/lab.sh) with four simulated devices, both
# modes on both subnets, driven by operator_e2e.py. Exits 77 (skipped) when
# the machine lacks what it needs; tears the lab down however it ends.
#   run_e2e.sh ORVEL_CONFIG ORVEL_DEVSIM OUT_DIR
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
PROGRAM=${1:?orvel_config path} DEVSIM=${2:?orvel_devsim path} OUT=${3:?output folder}
# Debian's interpreter: the AT-SPI bindings are Debian packages.
PYTHON=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1

skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root for the lab's network namespaces"
for tool in Xvfb xdotool import dbus-run-session ip; do
    command -v "$tool" >/dev/null || skip "missing $tool (scripts/deps/e2e.txt)"
done
[ -x "$PYTHON" ] && "$PYTHON" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' \
    2>/dev/null || skip "missing $PYTHON with gi and Atspi (python3-gi, gir1.2-atspi-2.0)"
[ -e /usr/libexec/at-spi-bus-launcher ] || skip "missing the AT-SPI bus (at-spi2-core)"

LAB=e2e$$
LAB=${LAB:0:10}
rm -rf "$OUT"
mkdir -p "$OUT"
mkdir -m 700 "$OUT/run"
# shellcheck source=../../scripts/lab.sh
source "$ROOT/scripts/lab.sh"
# shellcheck source=tour_lab.sh
source "$HERE/tour_lab.sh"
tour_lab_up "$LAB" "$DEVSIM" "$OUT" "$OUT/run"

# The display, the session bus, the program and the driver all live in the host
# namespace: abstract unix sockets (X, D-Bus) are per network namespace.
tour() {
    orvel_lab_run "$LAB" env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$OUT/run" \
        dbus-run-session -- "$PYTHON" "$HERE/operator_e2e.py" \
        --program "$PROGRAM" --lab-dir "$ORVEL_LAB_DIR" "$@" 2> >(grep -v '^dbus-daemon\|SpiRegistry' >&2)
}
tour --out "$OUT"

# Once more with standard output a pipe whose reader has gone, and a third
# network that is down, so that every broadcast to it fails and writes a log
# line into that pipe, the setting's presence polls too.
DOWN_ADDRESS=10.99.0.1
orvel_lab_run "$LAB" ip link add down0 type veth peer name down1
orvel_lab_run "$LAB" ip addr add "$DOWN_ADDRESS/24" dev down0
tour --tour readerless-stdout --down-address "$DOWN_ADDRESS" --out "$OUT/readerless-stdout"
