#!/usr/bin/env bash
# The window through AT-SPI (accessibility_e2e.py): the shipped orvel_config on
# a virtual X display with a session bus, all inside a network namespace of
# its own, so nothing the program sends can leave it. Exits 77 (skipped) when
# the machine lacks what it needs.
#   run_accessibility.sh ORVEL_CONFIG OUT_DIR
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PROGRAM=${1:?orvel_config path} OUT=${2:?output folder}
PYTHON=/usr/bin/python3  # Debian's: the AT-SPI bindings are Debian packages
export PYTHONDONTWRITEBYTECODE=1

skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root for a private network namespace (unshare -n)"
for tool in Xvfb dbus-run-session unshare; do
    command -v "$tool" >/dev/null || skip "missing $tool (scripts/deps/e2e.txt)"
done
[ -x "$PYTHON" ] && "$PYTHON" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' \
    2>/dev/null || skip "missing $PYTHON with gi and Atspi (python3-gi, gir1.2-atspi-2.0)"
[ -e /usr/libexec/at-spi-bus-launcher ] || skip "missing the AT-SPI bus (at-spi2-core)"

rm -rf "$OUT"
mkdir -p "$OUT"
mkdir -m 700 "$OUT/run"
trap 'rm -rf "$OUT/run"' EXIT
unshare -n env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$OUT/run" \
    dbus-run-session -- "$PYTHON" "$HERE/accessibility_e2e.py" --program "$PROGRAM" --out "$OUT" \
    2> >(grep -v '^dbus-daemon\|SpiRegistry' >&2)
