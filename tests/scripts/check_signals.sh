#!/usr/bin/env bash
# `kill PID` (TERM) or Ctrl-C (INT) of scripts/demo.sh or of `lab.sh session`
# while the window is open ends the window, the simulators and the lab's
# namespaces within seconds, and the script exits with the signal's status.
# The window is a stand-in that runs until it is killed (a minute at most)
# with a child of its own; one variant also ignores TERM. It runs in the
# lab's host namespace, which the check confirms: nothing of it or of the
# simulators runs in this machine's namespace, and nothing is sent. Exits 77
# (skipped) without root.
#   check_signals.sh SOURCE_DIR ORVEL_DEVSIM
set -euo pipefail
source "$(dirname "$0")/../support/check_common.sh"
[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: the lab's network namespaces need root"; exit 77; }
source_dir=$1 devsim=$2

work_folder signals
export ORVEL_LAB_ROOT=$work/labs
lab=$source_dir/scripts/lab.sh
# Each case's lab and PIDs, for the cleanup of a case that failed half-way.
names=()
started=()
cleanup() {
    local pid name
    for pid in "${started[@]}"; do
        kill -KILL "$pid" 2> /dev/null || true
    done
    for name in "${names[@]}"; do
        bash "$lab" down "$name" --purge > /dev/null 2>&1 || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# The demo from a tree of its own: the scripts, the stand-in as the built
# window and the built simulator.
tree=$work/tree
mkdir -p "$tree/build/app" "$tree/build/tools/devsim"
cp -R "$source_dir/scripts" "$tree/"
cp "$devsim" "$tree/build/tools/devsim/orvel_devsim"
: > "$tree/build/CMakeCache.txt"

# window IGNORE: writes its PID, its child's and its network namespace to
# $work/window, then waits; with IGNORE=1 it ignores TERM, and so does the child.
cat > "$work/window" <<'EOF'
#!/usr/bin/env bash
[ "$1" = 1 ] && trap '' TERM
sleep 60 &
printf '%s %s %s\n' "$$" "$!" "$(readlink /proc/self/ns/net)" > "$STANDIN_OUT.tmp"
mv "$STANDIN_OUT.tmp" "$STANDIN_OUT"
wait
EOF
chmod 755 "$work/window"
printf '#!/bin/sh\nexec %q/window "${STANDIN_IGNORE:-0}"\n' "$work" > "$tree/build/app/orvel_config"
chmod 755 "$tree/build/app/orvel_config"

# running PID: the process is there and not a zombie.
running() {
    local state
    state=$(sed 's/^.*) //' "/proc/$1/stat" 2> /dev/null | cut -d' ' -f1) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

# name | script | signal | the exit status | the window ignores TERM
cases=(
    "lab.sh session, kill|lab|TERM|143|0"
    "lab.sh session, Ctrl-C|lab|INT|130|0"
    "lab.sh session, a window that ignores TERM|lab|TERM|143|1"
    "demo.sh, kill|demo|TERM|143|0"
    "demo.sh, Ctrl-C|demo|INT|130|0"
)
# Job control: each script in a process group of its own, which does not
# ignore INT as a background command of a script otherwise would.
set -m
index=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name script signal want ignore <<<"$entry"
    index=$((index + 1))
    lab_name=sig$$x$index
    lab_name=${lab_name:0:10}
    names+=("$lab_name")
    out=$work/case$index
    rm -f "$out"
    export STANDIN_OUT=$out STANDIN_IGNORE=$ignore
    if [ "$script" = lab ]; then
        bash "$lab" session "$lab_name" --devsim "$devsim" -- "$tree/build/app/orvel_config" \
            > "$work/log$index" 2>&1 &
    else
        ORVEL_DEMO_BUILT=1 ORVEL_DEMO_LAB=$lab_name DISPLAY=:97 bash "$tree/scripts/demo.sh" \
            > "$work/log$index" 2>&1 &
    fi
    pid=$!
    started+=("$pid")

    for ((i = 0; i < 300; i++)); do
        [ ! -f "$out" ] && running "$pid" || break
        sleep 0.1
    done
    if [ ! -f "$out" ]; then
        fail "$name: the window did not start: $(cat "$work/log$index")"
        continue
    fi
    read -r window child window_ns < "$out"
    started+=("$window" "$child")
    host_ns=net:[$(stat -L -c %i "/run/netns/orvlab-$lab_name-host")]
    [ "$window_ns" = "$host_ns" ] || fail "$name: the window runs in $window_ns, not in the lab's $host_ns"
    simulators=$(cat "$ORVEL_LAB_ROOT/$lab_name"/d*.pid 2> /dev/null || true)
    [ -n "$simulators" ] || fail "$name: no simulator PIDs in $ORVEL_LAB_ROOT/$lab_name"

    kill -"$signal" "$pid"
    begin=$(date +%s%N)
    # Well below the stand-in's minute; the lab's own grace is 3 s.
    for ((i = 0; i < 150; i++)); do
        running "$pid" || break
        sleep 0.1
    done
    if running "$pid"; then
        fail "$name: $script.sh still runs 15 s after $signal"
        kill -KILL "$pid" 2> /dev/null || true
    fi
    status=0
    wait "$pid" || status=$?
    tenths=$((($(date +%s%N) - begin) / 100000000))
    [ "$status" = "$want" ] || fail "$name: $script.sh exits $status, not $want: $(cat "$work/log$index")"
    for process in "$window" "$child"; do
        ! running "$process" || fail "$name: the window's process $process still runs"
    done
    for process in $simulators; do
        ! readlink "/proc/$process/exe" 2> /dev/null | grep -q orvel_devsim ||
            fail "$name: simulator $process still runs"
    done
    left=$(ip netns list | awk '{print $1}' | grep -- "^orvlab-$lab_name-" || true)
    [ -z "$left" ] || fail "$name: namespaces left: $left"
    echo "--- $name: ended in $((tenths / 10)).$((tenths % 10)) s, status $status"
done

end_checks "TERM and INT end the window, the simulators and the lab"
