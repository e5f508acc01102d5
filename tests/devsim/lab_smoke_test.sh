#!/usr/bin/env bash
# The virtual lab end to end: both subnets reach their devices in both
# modes, and `down` (or a failed `up`) leaves no namespace and no simulator.
#   lab_smoke_test.sh PATH_TO_ORVEL_DEVSIM
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
LAB=$ROOT/scripts/lab.sh
DEVSIM=${1:?path to orvel_devsim}
SKIP=77

if [[ $(id -u) -ne 0 ]]; then
    echo "lab smoke test skipped: network namespaces need root"
    exit $SKIP
fi
NAME=s$$
export ORVEL_LAB_ROOT
ORVEL_LAB_ROOT=$(mktemp -d /tmp/orvel-lab-test-XXXXXX)
trap 'bash "$LAB" down "$NAME" --purge; bash "$LAB" down "${NAME}x" --purge; rm -rf "$ORVEL_LAB_ROOT"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# wait_for FILE PATTERN: up to 3 s for a line matching PATTERN.
wait_for() {
    local i
    for ((i = 0; i < 30; i++)); do
        grep -q -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

bash "$LAB" up "$NAME" --devsim "$DEVSIM"
DIR=$ORVEL_LAB_ROOT/$NAME

# One 104-byte query and one 3-byte frame, each written in a single write so
# that each is one datagram.
QUERY=$DIR/query.bin
TO_SETTINGS=$DIR/to_settings.bin
{ printf '\xab'; head -c 103 /dev/zero; } >"$QUERY"
printf '\x01\x18\x03' >"$TO_SETTINGS"

for pair in d1:10.10.1.21 d3:10.10.2.31; do
    node=${pair%%:*} ip=${pair#*:}
    bash "$LAB" run "$NAME" -- bash -c "cat '$QUERY' >/dev/udp/$ip/50026"
    wait_for "$DIR/$node.log" "tx peer=${ip%.*}.1:50027 local=$ip:50026 len=104" ||
        fail "$node ($ip) sent no configuration reply to the host"
done

bash "$LAB" run "$NAME" -- bash -c "cat '$TO_SETTINGS' >/dev/udp/10.10.2.32/50024"
wait_for "$DIR/d4.log" "MSG_APP_TO_SETTINGS" || fail "d4 got no MSG_APP_TO_SETTINGS"
wait_for "$DIR/d4.state" "^device0.mode=settings" || fail "d4 did not go to settings mode"
[[ $(bash "$LAB" state "$NAME" d2 device0.mode) == app ]] || fail "d2 should still be in application mode"

PIDS=$(cat "$DIR"/d*.pid)
bash "$LAB" down "$NAME"
[[ -z $(ip netns list | grep -- "^orvlab-$NAME-" || true) ]] || fail "namespaces left after down"
for pid in $PIDS; do
    # A zombie waiting for a reaper has no exe link; a running process has.
    ! readlink "/proc/$pid/exe" >/dev/null 2>&1 || fail "simulator $pid still runs after down"
done
grep -q "note stopping on signal 15" "$DIR/d1.log" || fail "d1 was not stopped by SIGTERM"

if bash "$LAB" up "${NAME}x" --devsim "$DEVSIM" --device ip=10.10.1.5/24 --device ip=192.168.7.7/24 2>/dev/null; then
    fail "up with a device outside the lab's networks succeeded"
fi
[[ -z $(ip netns list | grep -- "^orvlab-${NAME}x-" || true) ]] || fail "a failed up left namespaces"
echo "lab smoke test passed"
