#!/usr/bin/env bash
# orvelctl behind a router, in the routed topology of scripts/lab.sh: a
# sweep finds every remote device of both modes and no other, a remote set is
# confirmed, a directed broadcast finds the devices only where the router
# forwards it, the sweep keeps its pace (counted on the router), and a /16
# with a crowd behind the router is found whole.
#   routed_lab_test.sh PATH_TO_ORVELCTL PATH_TO_ORVEL_DEVSIM
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
LAB=$ROOT/scripts/lab.sh
ORVELCTL=${1:?path to orvelctl}
DEVSIM=${2:?path to orvel_devsim}
SKIP=77
CROWD=3000

if [[ $(id -u) -ne 0 ]]; then
    echo "routed lab test skipped: network namespaces need root"
    exit $SKIP
fi
NAME=r$$
FWD=${NAME}f
export ORVEL_LAB_ROOT
ORVEL_LAB_ROOT=$(mktemp -d /tmp/orvel-routed-test-XXXXXX)
SAMPLER=""
cleanup() {
    [[ -z $SAMPLER ]] || kill "$SAMPLER" 2>/dev/null || true
    bash "$LAB" down "$NAME" --purge
    bash "$LAB" down "$FWD" --purge
    rm -rf "$ORVEL_LAB_ROOT"
}
trap cleanup EXIT
# A ctest time-out's TERM still takes the labs down.
trap 'exit 143' TERM
trap 'exit 130' INT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# ctl LAB ARG...: orvelctl in the lab's workstation, bounded in time; its
# standard output in $OUT, standard error in $ERR, exit status in $RC.
OUT=$ORVEL_LAB_ROOT/out
ERR=$ORVEL_LAB_ROOT/err
ctl() {
    local lab=$1
    shift
    RC=0
    bash "$LAB" run "$lab" -- timeout 60 "$ORVELCTL" "$@" >"$OUT" 2>"$ERR" || RC=$?
}
expect_rc() {
    [[ $RC == "$1" ]] || fail "$2: exit $RC, wanted $1; stderr: $(cat "$ERR")"
}

bash "$LAB" up "$NAME" --devsim "$DEVSIM" --routed --crowd "$CROWD" >/dev/null
bash "$LAB" up "$FWD" --devsim "$DEVSIM" --routed --forward-broadcasts >/dev/null
ROUTER=$(bash "$LAB" env "$NAME" | sed -n 's/^ORVEL_LAB_ROUTER_NS=//p')
[[ -n $ROUTER ]] || fail "lab env names no router"

# Every remote device of both modes, each found through its range, the
# local one through its network, and nobody else.
ctl "$NAME" discover --network 10.90.1.0/24 --network 10.90.2.0/24 --rate 5000 --timeout 1000 --csv
expect_rc 0 "discover --network"
diff -u - "$OUT" <<'CSV' || fail "discover --network listed other devices than the lab's"
address,mode,mac,mask,gateway,can_speed,can_speed_code,shared_address,found_via
10.10.1.21,settings,02:00:00:00:01:21,255.255.255.0,10.10.1.1,500,28,false,10.10.1.0/24
10.90.1.21,settings,02:00:00:5a:01:21,255.255.255.0,10.90.1.1,250,29,false,10.90.1.0/24
10.90.1.22,application,,,,,,false,10.90.1.0/24
10.90.1.23,settings,02:00:00:5a:01:23,255.255.255.0,10.90.1.1,1000,26,false,10.90.1.0/24
CSV

ctl "$NAME" discover --network 10.10.1.0/25
expect_rc 2 "a sweep of the workstation's own network"
grep -q "overlaps this workstation's own network 10.10.1.0/24" "$ERR" || fail "own network refused without a reason"

# The application-mode device hears no broadcast of ours behind the router.
ctl "$NAME" show 10.90.1.22
expect_rc 0 "show of a remote application-mode device"
grep -qx "mode:      application" "$OUT" || fail "show 10.90.1.22: $(cat "$OUT")"

ctl "$NAME" set-can 10.90.1.21 100
expect_rc 0 "remote set-can"
grep -qx "CAN speed changed to 100: confirmed by the device" "$OUT" || fail "set-can: $(cat "$OUT")"
[[ $(bash "$LAB" state "$NAME" d2 device0.can) == 100 ]] || fail "d2 did not take the CAN speed"

ctl "$NAME" set-net 10.90.1.23 10.90.1.53 255.255.255.0 10.90.1.1
expect_rc 0 "remote set-net"
grep -qx "IP changed to 10.90.1.53 (mask 255.255.255.0, gateway 10.90.1.1): confirmed by the device" "$OUT" ||
    fail "set-net: $(cat "$OUT")"
[[ $(bash "$LAB" state "$NAME" d4 device0.ip) == 10.90.1.53 ]] || fail "d4 did not move"
! grep -q "arp" "$ERR" || fail "the neighbour entry of a remote device was touched: $(cat "$ERR")"

# A router that forwards no directed broadcast: nothing found, and said so.
ctl "$NAME" discover --broadcast-to 10.90.1.255 --only --timeout 500
expect_rc 1 "--broadcast-to through a router that does not forward"
grep -q "no device answered the broadcast to 10.90.1.255" "$ERR" || fail "no word of the lost broadcast: $(cat "$ERR")"

# One that does: every device of that network, none of the empty one.
ctl "$FWD" discover --broadcast-to 10.90.1.255 --broadcast-to 10.90.2.255 --only --timeout 800 --csv
expect_rc 0 "--broadcast-to through a forwarding router"
diff -u - "$OUT" <<'CSV' || fail "--broadcast-to listed other devices than the network's"
address,mode,mac,mask,gateway,can_speed,can_speed_code,shared_address,found_via
10.90.1.21,settings,02:00:00:5a:01:21,255.255.255.0,10.90.1.1,250,29,false,10.90.1.255
10.90.1.22,application,,,,,,false,10.90.1.255
10.90.1.23,settings,02:00:00:5a:01:23,255.255.255.0,10.90.1.1,1000,26,false,10.90.1.255
CSV
grep -q "no device answered the broadcast to 10.90.2.255" "$ERR" || fail "the empty network's silence untold"

# The pace, counted on the router: the empty network gives no answers, so
# every datagram it forwards is one of the sweep's.
RATE=300
SAMPLES=$ORVEL_LAB_ROOT/forwarded
forwarded() { ip netns exec "$ROUTER" awk '/^Ip: [0-9]/ { print $7 }' /proc/net/snmp; }
(
    for ((i = 0; i < 100; i++)); do  # 10 s at most
        printf '%s %s\n' "$(date +%s%N)" "$(forwarded)"
        sleep 0.1
    done
) >"$SAMPLES" &
SAMPLER=$!
sleep 0.3
ctl "$NAME" discover --network 10.90.2.0/24 --only --rate "$RATE" --timeout 300
kill "$SAMPLER" 2>/dev/null || true
wait "$SAMPLER" 2>/dev/null || true
SAMPLER=""
expect_rc 1 "a sweep of an empty network"
# Most forwarded within any one second, and all forwarded while sampled.
read -r busiest total < <(awk '
    { t[NR] = $1 / 1e9; n[NR] = $2 }
    END {
        for (i = 1; i <= NR; i++)
            for (j = i; j <= NR && t[j] - t[i] <= 1.0; j++)
                if (n[j] - n[i] > best) best = n[j] - n[i]
        print best + 0, n[NR] - n[1]
    }' "$SAMPLES")
# 10.90.2.1 is the router's own: its two are delivered, not forwarded.
((total == 506)) || fail "the router forwarded $total datagrams of the sweep, wanted 2 x 253"
# The rate, the catch-up of a late wake-up, and one sample's worth of slack.
((busiest <= RATE + RATE / 10)) || fail "the router forwarded $busiest datagrams in one second at --rate $RATE"

# A /16 with a crowd behind the router, swept fast (about 13 s; sanitizer
# builds on a loaded machine keep up at this pace): every member once.
udp() { ip netns exec "$(bash "$LAB" env "$NAME" | sed -n 's/^ORVEL_LAB_HOST_NS=//p' | sed "s/host$/$1/")" \
    awk '/^Udp: [0-9]/ { print "in", $2, "rcvbuf errors", $6; exit }' /proc/net/snmp; }
ctl "$NAME" discover --network 10.91.0.0/16 --only --rate 10000 --timeout 1000 --csv
expect_rc 0 "the crowd's /16"
rows=$(($(wc -l <"$OUT") - 1))
((rows == CROWD)) || fail "the /16 sweep found $rows of $CROWD devices (UDP of the crowd: $(udp crowd);" \
    "of the workstation: $(udp host); the router forwarded $(forwarded))"
distinct=$(tail -n +2 "$OUT" | cut -d, -f1 | sort -u | wc -l)
((distinct == CROWD)) || fail "$distinct distinct addresses among $rows rows"
settings=$(grep -c ',settings,' "$OUT" || true)
((settings == CROWD / 2)) || fail "$settings settings-mode devices, wanted $((CROWD / 2))"
vias=$(tail -n +2 "$OUT" | awk -F, '{ print $NF }' | sort -u)
[[ $vias == 10.91.0.0/16 ]] || fail "found through: $vias"

((failures == 0)) || exit 1
echo "routed lab: all checks passed"
