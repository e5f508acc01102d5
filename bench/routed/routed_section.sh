#!/usr/bin/env bash
# The section of docs/performance.md on searches behind a router: orvelctl
# sweeps a /24 and a /16 in the routed lab of scripts/lab.sh (the /16 filled
# by a crowd), at the default pace unless told otherwise; the datagrams are
# counted in the workstation's namespace and on the router. The section is
# put in place of the one the report already has.
#   routed_section.sh ORVELCTL DEVSIM RAW REPORT [RATE_16]
# RATE_16: datagrams a second for the /16 (default: orvelctl's own default).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
ORVELCTL=$1 DEVSIM=$2 RAW=$3 REPORT=$4 RATE_16=${5:-}
CROWD=5000
NAME=bsw$$
mkdir -p "$RAW"
export ORVEL_LAB_ROOT=$RAW/lab
trap 'bash "$ROOT/scripts/lab.sh" down "$NAME" --purge' EXIT
bash "$ROOT/scripts/lab.sh" up "$NAME" --devsim "$DEVSIM" --routed --crowd "$CROWD" > /dev/null
ROUTER=$(bash "$ROOT/scripts/lab.sh" env "$NAME" | sed -n 's/^ORVEL_LAB_ROUTER_NS=//p')
HOST=$(bash "$ROOT/scripts/lab.sh" env "$NAME" | sed -n 's/^ORVEL_LAB_HOST_NS=//p')

# UDP datagrams the namespace has sent, and IP datagrams it has forwarded.
udp_out() { ip netns exec "$1" awk '/^Udp: [0-9]/ { print $5; exit }' /proc/net/snmp; }
forwarded() { ip netns exec "$1" awk '/^Ip: [0-9]/ { print $7 }' /proc/net/snmp; }

# sweep KEY RANGE [RATE]: one discover of the range alone; KEY.* in RAW.
sweep() {
    local key=$1 range=$2 rate=${3:-} start end sent0 fwd0 status=0
    local -a args=(discover --network "$range" --only --csv)
    [ -z "$rate" ] || args+=(--rate "$rate")
    sent0=$(udp_out "$HOST") fwd0=$(forwarded "$ROUTER")
    start=$(date +%s%N)
    # Bounded: a /16 at the default pace takes about 11 minutes.
    timeout 1800 ip netns exec "$HOST" "$ORVELCTL" "${args[@]}" > "$RAW/$key.csv" 2> "$RAW/$key.err" || status=$?
    end=$(date +%s%N)
    {
        echo "status=$status"
        echo "seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')"
        echo "sent=$(($(udp_out "$HOST") - sent0))"
        echo "forwarded=$(($(forwarded "$ROUTER") - fwd0))"
        echo "found=$(($(wc -l < "$RAW/$key.csv") - 1))"
        echo "rate=${rate:-default}"
    } > "$RAW/$key.kv"
}
sweep s24 10.90.1.0/24
sweep s16 10.91.0.0/16 "$RATE_16"

kv() { sed -n "s/^$2=//p" "$RAW/$1.kv"; }
row() {
    local key=$1 what=$2 expected=$3 rate
    rate=$(kv "$key" rate)
    [ "$rate" != default ] || rate="200 (default)"
    echo "| $what | $rate | $(kv "$key" seconds) | $(kv "$key" sent) | $(kv "$key" forwarded) | $(kv "$key" found) of $expected | $(kv "$key" status) |"
}
SECTION=$RAW/routed_section.md
cat > "$SECTION" << SECTION_EOF
## Devices behind a router

\`orvelctl discover --network RANGE --only\` in the routed lab (\`scripts/lab.sh up NAME --routed --crowd $CROWD\`):
the workstation's namespace, a router namespace, the devices one hop behind it. The /24 is 10.90.1.0/24 with
three devices of both modes; the /16 is 10.91.0.0/16 with a crowd of $CROWD simulated devices, half in each mode,
each answering at its own address only. Time is the whole command, the wait for the last answers (2 s)
included; sent counts the UDP datagrams the workstation sent (two an address, and nothing else: \`--only\`);
forwarded counts what the router forwarded both ways, answers included (the router's own address, 10.90.1.1,
is delivered, not forwarded). One run each, on a machine shared with other work: the times are the pace's,
within a few tenths of a second.

| range | datagrams a second | time, s | sent | forwarded by the router | devices found | exit |
|---|---|---|---|---|---|---|
$(row s24 "10.90.1.0/24 (254 addresses)" 3)
$(row s16 "10.91.0.0/16 (65,534 addresses)" "$CROWD")

SECTION_EOF

python3 "$ROOT/bench/put_section.py" "$REPORT" "$SECTION" "## Devices behind a router" "## The receive side, and why" \
    "## Reproducing"
