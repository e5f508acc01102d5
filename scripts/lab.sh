#!/usr/bin/env bash
# The virtual lab: private network namespaces with simulated devices, so the
# configurator can run against "real" devices without touching this
# machine's own networks. Needs root. Nothing is created in the machine's
# own namespace: every link is made inside the lab's switch namespace.
#
#   lab.sh up NAME [--devsim PATH] [--routed [--forward-broadcasts] [--crowd N]]
#                  [--device DESCRIPTION]... [--sim-opts "OPTS"] [-- DEVSIM_OPTION...]
#   lab.sh down NAME [--purge]
#   lab.sh run NAME -- CMD...             CMD in the host namespace
#   lab.sh exec NAME NODE -- CMD...       NODE: host, switch, router, crowd, d1, d2, ...
#   lab.sh session NAME [up options] -- CMD...   up, CMD in the host namespace, down
#                                         (TERM or INT to lab.sh ends CMD, then the lab)
#   lab.sh state NAME dN KEY              one value of dN's state dump
#   lab.sh status NAME                    devices, their PIDs and states
#   lab.sh env NAME                       shell assignments describing the lab
#
# Topology of lab NAME (all names start with orvlab-NAME-):
#   orvlab-NAME-host    eth1 10.10.1.1/24, eth2 10.10.2.1/24 (the workstation)
#   orvlab-NAME-sw      br1 (10.10.1.0/24) and br2 (10.10.2.0/24)
#   orvlab-NAME-dN      eth0 with the device's address, default route via its gateway
# A device DESCRIPTION is orvel_devsim's --device text; several joined by ';' share
# one namespace as aliases of one interface. Default: four devices, both
# modes on both subnets (see DEFAULT_DEVICES).
#
# --routed adds networks the workstation is not on, one router away:
#   orvlab-NAME-rt      r0 10.10.1.254/24 on br1, r1 10.90.1.1/24 on br3,
#                       r2 10.90.2.1/24 on br4 (empty); forwards unicast, and
#                       directed broadcasts too with --forward-broadcasts
#   orvlab-NAME-crowd   with --crowd N: one orvel_devsim whose N made-up devices
#                       (--many-by-address) fill 10.91.0.0/16 from 10.91.0.1 up,
#                       every address of it taken in; the router reaches it
#                       over 10.92.0.0/30
# The host routes 10.90.0.0/16 and 10.91.0.0/16 through the router, and each
# device there answers through its default route, the router. Default devices:
# DEFAULT_ROUTED_DEVICES, both modes on 10.90.1.0/24 and one on 10.10.1.0/24.
# State of a lab: ${ORVEL_LAB_ROOT:-/run/orvel-lab}/NAME/ (dN.pid, dN.log,
# dN.state, dN.out, devices). `down` keeps the logs; `down --purge` removes them.
#
# Sourcing this file defines the orvel_lab_* functions and runs nothing.

ORVEL_LAB_ROOT=${ORVEL_LAB_ROOT:-/run/orvel-lab}
ORVEL_LAB_NETS=(10.10.1.1/24 10.10.2.1/24)
DEFAULT_DEVICES=(
    "ip=10.10.1.21/24,mode=settings,mac=02:00:00:00:01:21,gw=10.10.1.1,can=500"
    "ip=10.10.1.22/24,mode=app,mac=02:00:00:00:01:22,gw=10.10.1.1,can=250"
    "ip=10.10.2.31/24,mode=settings,mac=02:00:00:00:02:31,gw=10.10.2.1,can=1000"
    "ip=10.10.2.32/24,mode=app,mac=02:00:00:00:02:32,gw=10.10.2.1,can=100"
)
ORVEL_LAB_REMOTE_NETS=(10.90.1.1/24 10.90.2.1/24)
ORVEL_LAB_ROUTER_LOCAL=10.10.1.254/24
ORVEL_LAB_CROWD_NET=10.91.0.0/16
ORVEL_LAB_CROWD_LINK=(10.92.0.1/30 10.92.0.2/30)
DEFAULT_ROUTED_DEVICES=(
    "ip=10.10.1.21/24,mode=settings,mac=02:00:00:00:01:21,gw=10.10.1.1,can=500"
    "ip=10.90.1.21/24,mode=settings,mac=02:00:00:5a:01:21,gw=10.90.1.1,can=250"
    "ip=10.90.1.22/24,mode=app,mac=02:00:00:5a:01:22,gw=10.90.1.1,can=500"
    "ip=10.90.1.23/24,mode=settings,mac=02:00:00:5a:01:23,gw=10.90.1.1,can=1000"
)
ORVEL_LAB_STOP_GRACE_TENTHS=30
ORVEL_LAB_START_WAIT_TENTHS=50

orvel_lab_die() { echo "lab.sh: $*" >&2; return 1; }

orvel_lab_check_name() {
    [[ ${1:-} =~ ^[a-z0-9]{1,10}$ ]] || orvel_lab_die "lab name must be 1-10 of [a-z0-9]: '${1:-}'"
}

orvel_lab_prefix() { echo "orvlab-$1-"; }
orvel_lab_dir() { echo "$ORVEL_LAB_ROOT/$1"; }

# orvel_lab_ns NAME NODE: the namespace of host, switch or dN.
orvel_lab_ns() {
    case $2 in
        host) echo "orvlab-$1-host" ;;
        switch|sw) echo "orvlab-$1-sw" ;;
        router|rt) echo "orvlab-$1-rt" ;;
        crowd) echo "orvlab-$1-crowd" ;;
        d[0-9]*) echo "orvlab-$1-$2" ;;
        *) orvel_lab_die "unknown node '$2' (host, switch, router, crowd, d1, d2, ...)" ;;
    esac
}

orvel_lab_namespaces() {
    local prefix
    prefix=$(orvel_lab_prefix "$1")
    ip netns list 2>/dev/null | awk '{print $1}' | grep -- "^$prefix" || true
}

_orvel_ip_to_int() {
    local IFS=. a b c d
    read -r a b c d <<<"$1"
    echo $(((a << 24) | (b << 16) | (c << 8) | d))
}

_orvel_mask_to_len() {
    local n len=0
    n=$(_orvel_ip_to_int "$1")
    while ((len < 32 && (n & (1 << (31 - len))))); do len=$((len + 1)); done
    echo "$len"
}

# _orvel_device_get DESCRIPTION KEY: a key's value in a device description.
_orvel_device_get() {
    local item
    local IFS=,
    for item in $1; do
        [[ $item == "$2="* ]] && { echo "${item#*=}"; return 0; }
    done
    return 0
}

# _orvel_device_cidr DESCRIPTION: A.B.C.D/LEN of a device description.
_orvel_device_cidr() {
    local ip mask
    ip=$(_orvel_device_get "$1" ip)
    mask=$(_orvel_device_get "$1" mask)
    if [[ ! $ip =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+(/[0-9]+)?$ ]]; then
        orvel_lab_die "device needs ip=A.B.C.D[/LEN]: '$1'"
        return 1
    fi
    if [[ $ip == */* ]]; then echo "$ip"
    elif [[ -n $mask ]]; then echo "$ip/$(_orvel_mask_to_len "$mask")"
    else echo "$ip/24"; fi
}

# _orvel_lab_networks: the networks devices can sit on, in bridge order
# (br1, br2, then the routed ones when the lab is routed).
_orvel_lab_networks() {
    echo "${ORVEL_LAB_NETS[@]}"
    [[ ${_orvel_lab_routed:-} != 1 ]] || echo "${ORVEL_LAB_REMOTE_NETS[@]}"
}

# _orvel_bridge_of CIDR: br1, br2, ... the bridge of the lab network holding it.
_orvel_bridge_of() {
    local i net len addr
    local -a nets
    read -r -a nets <<<"$(_orvel_lab_networks | tr '\n' ' ')"
    addr=$(_orvel_ip_to_int "${1%/*}")
    for i in "${!nets[@]}"; do
        net=$(_orvel_ip_to_int "${nets[$i]%/*}")
        len=${nets[$i]#*/}
        if (((addr >> (32 - len)) == (net >> (32 - len)))); then
            echo "br$((i + 1))"
            return 0
        fi
    done
    orvel_lab_die "$1 lies in none of the lab's networks (${nets[*]})"
}

_orvel_find_devsim() {
    local here candidate
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    for candidate in "${ORVEL_DEVSIM:-}" "$here/build/tools/devsim/orvel_devsim" \
        "$(command -v orvel_devsim || true)"; do
        [[ -n $candidate && -x $candidate ]] && { echo "$candidate"; return 0; }
    done
    orvel_lab_die "orvel_devsim not found: build it, or pass --devsim PATH or ORVEL_DEVSIM"
}

# _orvel_is_our_pid PID NS: PID still is an orvel_devsim inside namespace NS.
_orvel_is_our_pid() {
    local pid=$1 ns=$2 exe want have
    [[ $pid =~ ^[0-9]+$ ]] && [[ -d /proc/$pid ]] || return 1
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || return 1
    [[ ${exe##*/} == orvel_devsim* ]] || return 1
    [[ -e /run/netns/$ns ]] || return 0  # namespace already gone: the exe check must do
    want=$(stat -L -c %i "/run/netns/$ns" 2>/dev/null) || return 1
    have=$(readlink "/proc/$pid/ns/net" 2>/dev/null) || return 1
    [[ $have == "net:[$want]" ]]
}

_orvel_stop_pid() {
    local pid=$1 ns=$2 i
    _orvel_is_our_pid "$pid" "$ns" || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    # Not kill -0: a stopped simulator whose parent is gone may stay a zombie
    # for a while, and a zombie has no exe link.
    for ((i = 0; i < ORVEL_LAB_STOP_GRACE_TENTHS; i++)); do
        _orvel_is_our_pid "$pid" "$ns" || return 0
        sleep 0.1
    done
    _orvel_is_our_pid "$pid" "$ns" && kill -KILL "$pid" 2>/dev/null
    return 0
}

# orvel_lab_down NAME [--purge]: stops the lab's simulators by their recorded
# PIDs and removes its namespaces. Safe to call on a lab that is half up or gone.
orvel_lab_down() {
    local name=$1 purge=${2:-} dir pidfile node ns
    orvel_lab_check_name "$name" || return 1
    dir=$(orvel_lab_dir "$name")
    for pidfile in "$dir"/d*.pid "$dir"/crowd.pid; do
        [[ -f $pidfile ]] || continue
        node=$(basename "$pidfile" .pid)
        ns=$(orvel_lab_ns "$name" "$node")
        _orvel_stop_pid "$(cat "$pidfile")" "$ns"
        rm -f "$pidfile"
    done
    for ns in $(orvel_lab_namespaces "$name"); do
        ip netns del "$ns" 2>/dev/null || true
    done
    rm -f "$dir/devices" "$dir/host_ns" "$dir/routed"
    if [[ $purge == --purge ]]; then rm -rf "$dir"; fi
    return 0
}

_orvel_lab_add_device() {
    local name=$1 index=$2 entry=$3 devsim=$4 dir=$5
    shift 5
    local node="d$index" ns sw first cidr bridge gw description
    ns=$(orvel_lab_ns "$name" "$node")
    sw=$(orvel_lab_ns "$name" switch)
    local -a descriptions args
    IFS=';' read -r -a descriptions <<<"$entry"
    first=${descriptions[0]}
    cidr=$(_orvel_device_cidr "$first") || return 1
    bridge=$(_orvel_bridge_of "$cidr") || return 1
    gw=$(_orvel_device_get "$first" gw)
    if [[ -z $gw ]]; then
        local -a nets
        read -r -a nets <<<"$(_orvel_lab_networks | tr '\n' ' ')"
        gw=${nets[${bridge#br} - 1]%/*}
    fi

    _orvel_do ip netns add "$ns" || return 1
    _orvel_do ip -n "$ns" link set lo up || return 1
    _orvel_do ip -n "$sw" link add "$node" type veth peer name eth0 netns "$ns" || return 1
    _orvel_do ip -n "$sw" link set "$node" master "$bridge" up || return 1
    args=(--iface eth0)
    for description in "${descriptions[@]}"; do
        cidr=$(_orvel_device_cidr "$description") || return 1
        _orvel_do ip -n "$ns" addr add "$cidr" dev eth0 || return 1
        args+=(--device "$description")
    done
    _orvel_do ip -n "$ns" link set eth0 up || return 1
    # A gateway outside the device's subnet has no route; the device still
    # reaches the workstation on its own subnet.
    ip -n "$ns" route add default via "$gw" dev eth0 2>/dev/null || true
    printf '%s %s %s\n' "$node" "$ns" "$entry" >>"$dir/devices"

    _orvel_lab_start_sim "$node" "$ns" "$devsim" "$dir" log "${args[@]}" "$@"
}

# _orvel_lab_start_sim NODE NS DEVSIM DIR LOG ARG...: orvel_devsim in NS, its
# PID, state, output and (LOG "log") log under NODE's name; waits until it is up.
_orvel_lab_start_sim() {
    local node=$1 ns=$2 devsim=$3 dir=$4 pid i
    local -a log=()
    [[ $5 != log ]] || log=(--log "$dir/$node.log")
    shift 5
    ip netns exec "$ns" "$devsim" "$@" "${log[@]}" --state "$dir/$node.state" \
        </dev/null >"$dir/$node.out" 2>&1 &
    pid=$!
    echo "$pid" >"$dir/$node.pid"
    for ((i = 0; i < ORVEL_LAB_START_WAIT_TENTHS; i++)); do
        grep -qx "pid=$pid" "$dir/$node.state" 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    orvel_lab_die "orvel_devsim of $node did not come up: $(tail -n 3 "$dir/$node.out" 2>/dev/null)"
}

# _orvel_lab_bridge SW BRIDGE: a new bridge in the switch namespace, up.
_orvel_lab_bridge() {
    _orvel_do ip -n "$1" link add "$2" type bridge || return 1
    _orvel_do ip -n "$1" link set "$2" up
}

# _orvel_lab_plug SW BRIDGE SWIF NS NSIF CIDR: NS on the bridge by a veth
# pair, its end NSIF in NS with the address, both ends up.
_orvel_lab_plug() {
    local sw=$1 bridge=$2 swif=$3 ns=$4 nsif=$5 cidr=$6
    _orvel_do ip -n "$sw" link add "$swif" type veth peer name "$nsif" netns "$ns" || return 1
    _orvel_do ip -n "$sw" link set "$swif" master "$bridge" up || return 1
    _orvel_do ip -n "$ns" addr add "$cidr" dev "$nsif" || return 1
    _orvel_do ip -n "$ns" link set "$nsif" up
}

# _orvel_lab_build_routed NAME HOST SW DEVSIM DIR: the router, its two
# networks and, with a crowd, the crowd's namespace behind it.
_orvel_lab_build_routed() {
    local name=$1 host=$2 sw=$3 devsim=$4 dir=$5 rt crowd i n ifc gw
    rt=$(orvel_lab_ns "$name" router)
    gw=${ORVEL_LAB_ROUTER_LOCAL%/*}
    _orvel_do ip netns add "$rt" || return 1
    _orvel_do ip -n "$rt" link set lo up || return 1
    _orvel_do ip netns exec "$rt" sysctl -qw net.ipv4.ip_forward=1 || return 1
    _orvel_lab_plug "$sw" br1 rt0 "$rt" r0 "$ORVEL_LAB_ROUTER_LOCAL" || return 1
    for i in "${!ORVEL_LAB_REMOTE_NETS[@]}"; do
        n=$((i + 1))
        ifc=br$((${#ORVEL_LAB_NETS[@]} + n))
        _orvel_lab_bridge "$sw" "$ifc" || return 1
        _orvel_lab_plug "$sw" "$ifc" "rt$n" "$rt" "r$n" "${ORVEL_LAB_REMOTE_NETS[$i]}" || return 1
    done
    if [[ ${_orvel_lab_bcfwd:-} == 1 ]]; then
        # Both the device's and "all" must allow it (Linux 5.0 and later).
        for ifc in all r0 r1 r2; do
            _orvel_do ip netns exec "$rt" sysctl -qw "net.ipv4.conf.$ifc.bc_forwarding=1" || return 1
        done
    fi
    for n in 10.90.0.0/16 "$ORVEL_LAB_CROWD_NET" "${ORVEL_LAB_CROWD_LINK[0]%.*}.0/30"; do
        _orvel_do ip -n "$host" route add "$n" via "$gw" || return 1
    done
    printf 'router %s forward_broadcasts=%s crowd=%s\n' "$rt" "${_orvel_lab_bcfwd:-0}" "${_orvel_lab_crowd:-0}" \
        >"$dir/routed"
    ((${_orvel_lab_crowd:-0} > 0)) || return 0

    crowd=$(orvel_lab_ns "$name" crowd)
    _orvel_do ip netns add "$crowd" || return 1
    _orvel_do ip -n "$crowd" link set lo up || return 1
    _orvel_do ip -n "$rt" link add r9 type veth peer name eth0 netns "$crowd" || return 1
    _orvel_do ip -n "$rt" addr add "${ORVEL_LAB_CROWD_LINK[0]}" dev r9 || return 1
    _orvel_do ip -n "$rt" link set r9 up || return 1
    _orvel_do ip -n "$crowd" addr add "${ORVEL_LAB_CROWD_LINK[1]}" dev eth0 || return 1
    _orvel_do ip -n "$crowd" link set eth0 up || return 1
    _orvel_do ip -n "$crowd" route add default via "${ORVEL_LAB_CROWD_LINK[0]%/*}" || return 1
    # Every address of the /16 is the crowd's own; the router sends the whole
    # network over one next hop, so it holds no neighbour entry per address.
    _orvel_do ip -n "$crowd" route add local "$ORVEL_LAB_CROWD_NET" dev lo || return 1
    _orvel_do ip -n "$rt" route add "$ORVEL_LAB_CROWD_NET" via "${ORVEL_LAB_CROWD_LINK[1]%/*}" || return 1
    # No log: a sweep of the /16 would write a line for each of its 131,068
    # datagrams, and writing them is what holds the simulator back.
    _orvel_lab_start_sim crowd "$crowd" "$devsim" "$dir" nolog --many "$_orvel_lab_crowd" \
        --many-base "${ORVEL_LAB_CROWD_NET%.*}.1/16" --many-by-address
}

# Runs one setup command; a failure names it. Works with and without errexit.
_orvel_do() {
    "$@" || { orvel_lab_die "failed: $*"; return 1; }
}

_orvel_lab_build() {
    local name=$1 host=$2 sw=$3 devsim=$4 dir=$5 count=$6 i n
    shift 6
    local -a devices=("${@:1:count}")
    local -a extra=("${@:count+1}")
    _orvel_do ip netns add "$sw" || return 1
    _orvel_do ip netns add "$host" || return 1
    _orvel_do ip -n "$sw" link set lo up || return 1
    _orvel_do ip -n "$host" link set lo up || return 1
    for i in "${!ORVEL_LAB_NETS[@]}"; do
        n=$((i + 1))
        _orvel_lab_bridge "$sw" "br$n" || return 1
        _orvel_lab_plug "$sw" "br$n" "h$n" "$host" "eth$n" "${ORVEL_LAB_NETS[$i]}" || return 1
    done
    if [[ ${_orvel_lab_routed:-} == 1 ]]; then
        _orvel_lab_build_routed "$name" "$host" "$sw" "$devsim" "$dir" || return 1
    fi
    for i in "${!devices[@]}"; do
        _orvel_lab_add_device "$name" $((i + 1)) "${devices[$i]}" "$devsim" "$dir" "${extra[@]}" || return 1
    done
}

# orvel_lab_up NAME [--devsim PATH] [--device DESCRIPTION]... [--sim-opts "OPTS"] [-- DEVSIM_OPTION...]
# On failure it leaves nothing behind.
orvel_lab_up() {
    local name=${1:-} devsim="" dir host sw
    local _orvel_lab_routed=0 _orvel_lab_bcfwd=0 _orvel_lab_crowd=0
    local -a devices=() extra=() opts=()
    orvel_lab_check_name "$name" || return 1
    shift
    while (($#)); do
        case $1 in
            --devsim) devsim=${2:?--devsim needs a path}; shift 2 ;;
            --device) devices+=("${2:?--device needs a description}"); shift 2 ;;
            --routed) _orvel_lab_routed=1; shift ;;
            --forward-broadcasts) _orvel_lab_bcfwd=1; shift ;;
            --crowd)
                [[ ${2:-} =~ ^[1-9][0-9]{0,4}$ ]] || { orvel_lab_die "--crowd needs a count 1..99999"; return 1; }
                _orvel_lab_crowd=$2
                shift 2
                ;;
            --sim-opts) read -r -a opts <<<"${2:-}"; extra+=("${opts[@]}"); shift 2 ;;
            --) shift; extra+=("$@"); break ;;
            *) orvel_lab_die "up: unknown argument '$1'"; return 1 ;;
        esac
    done
    if ((_orvel_lab_bcfwd || _orvel_lab_crowd)) && ((!_orvel_lab_routed)); then
        orvel_lab_die "--forward-broadcasts and --crowd need --routed"
        return 1
    fi
    if ((!${#devices[@]})); then
        if ((_orvel_lab_routed)); then devices=("${DEFAULT_ROUTED_DEVICES[@]}"); else devices=("${DEFAULT_DEVICES[@]}"); fi
    fi
    [[ $(id -u) -eq 0 ]] || { orvel_lab_die "needs root (network namespaces)"; return 1; }
    [[ -n $devsim ]] || devsim=$(_orvel_find_devsim) || return 1
    if [[ -n $(orvel_lab_namespaces "$name") ]]; then
        orvel_lab_die "lab '$name' is up already (lab.sh down $name)"
        return 1
    fi

    dir=$(orvel_lab_dir "$name")
    mkdir -p "$dir"
    rm -f "$dir"/d*.pid "$dir"/d*.log "$dir"/d*.state "$dir"/d*.out "$dir/devices" "$dir"/crowd.*
    host=$(orvel_lab_ns "$name" host)
    sw=$(orvel_lab_ns "$name" switch)
    if ! _orvel_lab_build "$name" "$host" "$sw" "$devsim" "$dir" "${#devices[@]}" "${devices[@]}" "${extra[@]}"; then
        orvel_lab_down "$name"
        orvel_lab_die "up $name failed; torn down"
        return 1
    fi
    echo "$host" >"$dir/host_ns"
    return 0
}

# orvel_lab_run NAME CMD...: CMD in the host namespace.
orvel_lab_run() {
    local name=$1
    shift
    ip netns exec "$(orvel_lab_ns "$name" host)" "$@"
}

# orvel_lab_run_stoppable NAME CMD...: as orvel_lab_run, for a command that
# runs until its operator ends it (a window). bash runs a trap only once the
# foreground command has ended, so the command runs in the background, in a
# process group of its own, and is waited for: a TERM or INT to the caller
# then ends the whole group (the program, a tour's display and bus), and
# the caller exits 143 or 130, which runs its EXIT trap (the lab goes down).
# What is still there after the grace time is killed. The caller's TERM and
# INT traps are back when the command ends by itself; its status is returned.
orvel_lab_run_stoppable() {
    local name=$1 ns saved rc=0
    shift
    ns=$(orvel_lab_ns "$name" host) || return 1
    saved=$(trap -p TERM INT)
    # Not a group leader (no job control here), setsid makes the group
    # without a fork: $! is the command's PID and its group's ID. Standard
    # input stays the caller's, which a background command would not get.
    setsid ip netns exec "$ns" "$@" <&0 &
    _orvel_lab_child=$!
    trap '_orvel_lab_forward 143' TERM
    trap '_orvel_lab_forward 130' INT
    wait "$_orvel_lab_child" || rc=$?
    trap - TERM INT
    eval "$saved"
    _orvel_lab_child=""
    return "$rc"
}

# _orvel_group_alive PGID: a process of that group still runs (not a zombie).
_orvel_group_alive() {
    # cat, not awk on the files: mawk stops at a process that has just ended.
    { cat /proc/[0-9]*/stat 2>/dev/null || true; } |
        awk -v group="$1" '{ rest = $0; sub(/^.*\) /, "", rest); split(rest, f, " ")
                             if (f[3] == group && f[1] != "Z") found = 1 }
                           END { exit !found }'
}

# TERM for an INT too: a background command starts with INT ignored.
_orvel_lab_forward() {
    local status=$1 group=$_orvel_lab_child i
    trap '' TERM INT
    if [[ -n $group ]]; then
        kill -TERM -- -"$group" 2>/dev/null || true
        for ((i = 0; i < ORVEL_LAB_STOP_GRACE_TENTHS; i++)); do
            _orvel_group_alive "$group" || break
            sleep 0.1
        done
        # A group's ID is not given out again while one of its processes
        # lives, so this reaches only what is left of the command's group.
        kill -KILL -- -"$group" 2>/dev/null || true
        wait "$group" 2>/dev/null || true
    fi
    exit "$status"
}

orvel_lab_exec() {
    local name=$1 node=$2 ns
    shift 2
    ns=$(orvel_lab_ns "$name" "$node") || return 1
    ip netns exec "$ns" "$@"
}

# orvel_lab_state NAME dN KEY: one value of the device's state dump.
orvel_lab_state() {
    local file
    file="$(orvel_lab_dir "$1")/$2.state"
    [[ -f $file ]] || { orvel_lab_die "no state dump $file"; return 1; }
    awk -v key="$3=" 'index($0, key) == 1 { print substr($0, length(key) + 1) }' "$file"
}

orvel_lab_env() {
    local name=$1 dir nodes
    dir=$(orvel_lab_dir "$name")
    nodes=$(awk '{printf "%s%s", sep, $1; sep=" "}' "$dir/devices" 2>/dev/null || true)
    printf 'ORVEL_LAB_NAME=%q\nORVEL_LAB_DIR=%q\nORVEL_LAB_HOST_NS=%q\nORVEL_LAB_SWITCH_NS=%q\nORVEL_LAB_DEVICES=%q\n' \
        "$name" "$dir" "$(orvel_lab_ns "$name" host)" "$(orvel_lab_ns "$name" switch)" "$nodes"
    if [[ -f $dir/routed ]]; then
        printf 'ORVEL_LAB_ROUTER_NS=%q\n' "$(orvel_lab_ns "$name" router)"
    fi
}

orvel_lab_status() {
    local name=$1 dir node ns entry pid alive
    dir=$(orvel_lab_dir "$name")
    [[ -f $dir/devices ]] || { echo "lab $name: not up"; return 0; }
    echo "lab $name: host namespace $(orvel_lab_ns "$name" host), state in $dir"
    [[ ! -f $dir/routed ]] || echo "  routed: $(cat "$dir/routed")"
    while read -r node ns entry; do
        pid=$(cat "$dir/$node.pid" 2>/dev/null || echo -)
        alive=stopped
        _orvel_is_our_pid "$pid" "$ns" && alive=running
        printf '  %-4s pid %-7s %-8s %-8s %-15s [%s]\n' "$node" "$pid" "$alive" \
            "$(orvel_lab_state "$name" "$node" device0.mode)" "$(orvel_lab_state "$name" "$node" device0.ip)" "$entry"
    done <"$dir/devices"
}

_orvel_lab_usage() {
    sed -n '2,/^$/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
}

_orvel_lab_teardown_name=""
_orvel_lab_on_exit() {
    local rc=$?
    if [[ -n $_orvel_lab_teardown_name ]]; then
        orvel_lab_down "$_orvel_lab_teardown_name" || true
    fi
    exit "$rc"
}

_orvel_lab_main() {
    set -euo pipefail
    trap _orvel_lab_on_exit EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    local command=${1:-help}
    shift || true
    case $command in
        up)
            _orvel_lab_teardown_name=${1:-}
            orvel_lab_up "$@"
            _orvel_lab_teardown_name=""
            orvel_lab_status "$1"
            ;;
        down) orvel_lab_down "$@" ;;
        run)
            local name=${1:?run NAME -- CMD...}
            shift
            [[ ${1:-} == -- ]] && shift
            orvel_lab_run "$name" "$@"
            ;;
        exec)
            local name=${1:?exec NAME NODE -- CMD...} node=${2:?exec NAME NODE -- CMD...}
            shift 2
            [[ ${1:-} == -- ]] && shift
            orvel_lab_exec "$name" "$node" "$@"
            ;;
        session)
            local name=${1:?session NAME [up options] -- CMD...}
            shift
            local -a up_args=()
            while (($#)) && [[ $1 != -- ]]; do up_args+=("$1"); shift; done
            [[ ${1:-} == -- ]] && shift
            (($#)) || orvel_lab_die "session: no command after --"
            orvel_lab_check_name "$name"
            _orvel_lab_teardown_name=$name
            orvel_lab_up "$name" "${up_args[@]}"
            orvel_lab_run_stoppable "$name" "$@"
            ;;
        state) orvel_lab_state "$@" ;;
        status) orvel_lab_status "$@" ;;
        env) orvel_lab_env "$@" ;;
        help|-h|--help) _orvel_lab_usage ;;
        *) orvel_lab_die "unknown command '$command' (see lab.sh help)" ;;
    esac
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    _orvel_lab_main "$@"
fi
