#!/usr/bin/env bash
# Runs every benchmark and writes docs/performance.md: the micro-benchmarks,
# intake at line rate, discovery at scale, start-up and idle, and timing fidelity, with the
# machine they ran on and the commands that reproduce them. Needs root: the
# end-to-end measurements run in private network namespaces they make themselves.
#   BUILD_DIR=...          build folder (default: build-bench/)
#   OUT=...                report (default: docs/performance.md)
#   ORVEL_BENCH_QUICK=1    short runs (a few minutes less; idle window 10 s)
#   ORVEL_BENCH_ONLY=windows   only the Windows section (under Wine), put in place of the one in OUT
#   ORVEL_BENCH_ONLY=busy      only the busy-workstation section, put in place of the one in OUT
#   ORVEL_BENCH_ONLY=routed    only the section on devices behind a router, put in place of the one in OUT
#   ORVEL_BENCH_WINDOWS=0  no Windows section (left out anyway without MinGW-w64 and Wine)
#   WINDOWS_BUILD_DIR=...  the Windows build for it (default: build-bench-windows/)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
OUT=${OUT:-$ROOT/docs/performance.md}
QUICK=${ORVEL_BENCH_QUICK:-0}
WINDOWS_BUILD=${WINDOWS_BUILD_DIR:-$ROOT/build-bench-windows}
cd "$ROOT"

if [ "$(id -u)" -ne 0 ]; then
    echo "bench.sh: needs root (the end-to-end measurements make private network namespaces)" >&2
    exit 1
fi
for tool in jq Xvfb ip; do
    command -v "$tool" > /dev/null || { echo "bench.sh: $tool missing (scripts/deps/perf.txt)" >&2; exit 1; }
done

if [ "$QUICK" = 1 ]; then
    REPS=2 MIN_TIME=0.05 SCALE_RUNS=1 STARTUP_RUNS=3 IDLE_S=10 TIMING_ROUNDS=1 INTAKE_STEPS=4 INTAKE_RUNS=2 BUSY_RUNS=3
else
    REPS=5 MIN_TIME=0.2 SCALE_RUNS=3 STARTUP_RUNS=40 IDLE_S=60 TIMING_ROUNDS=3 INTAKE_STEPS=7 INTAKE_RUNS=9 BUSY_RUNS=10
fi

RAW=$(mktemp -d /tmp/orvel-bench.XXXXXX)
trap 'rm -rf "$RAW"' EXIT
step() { printf '\n=== %s (%s)\n' "$*" "$(date +%T)" >&2; }

LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)

# The Windows build under Wine: its own section of OUT (bench/windows/windows_section.sh).
windows_section() {
    step "Windows build under Wine (cross build, then its figures)"
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DORVEL_WERROR=ON > "$RAW/cmake.log"
    cmake --build "$BUILD" -j "${JOBS:-6}" --target orvel_linerate > "$RAW/build.log"
    cmake --preset windows -B "$WINDOWS_BUILD" -DCMAKE_BUILD_TYPE=Release -DORVEL_LINUX_BUILD_DIR="$BUILD" \
        > "$RAW/cmake-windows.log"
    cmake --build "$WINDOWS_BUILD" -j "${JOBS:-6}" --target orvel_config bench_list_slice window_scale_probe intake_receiver \
        > "$RAW/build-windows.log"
    local args=""
    [ "$QUICK" = 1 ] && args="--slice-reps 2 --intake-runs 1"
    if ORVEL_BENCH_WINDOWS_ARGS="$args" bash scripts/bench_windows.sh "$WINDOWS_BUILD" "$BUILD" "$RAW/windows"; then
        bash bench/windows/windows_section.sh "$RAW/windows" "$OUT"
    else
        echo "bench_windows.sh: exit $? (no Windows section written)" >&2
    fi
}
# A busy workstation (bench/busy): its own section of OUT, beside the figures
# the same benchmark gave before the search asked again. The buffer below the
# stock one: at the stock size fewer than half of the window's first rounds
# dropped anything on this machine.
BUSY_RCVBUF=${BUSY_RCVBUF:-90112}
busy_section() {
    step "busy workstation ($BUSY_RUNS runs each)"
    local load_before
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    "$BUILD/bench/busy/bench_busy" --runs "$BUSY_RUNS" --rcvbuf "$BUSY_RCVBUF" > "$RAW/busy" 2> "$RAW/busy.err" \
        || { cat "$RAW/busy.err" >&2; echo "bench_busy: exit $?" >&2; }
    echo "load_before=$load_before" >> "$RAW/busy"
    echo "load_after=$(cut -d' ' -f1-3 /proc/loadavg)" >> "$RAW/busy"
    bash bench/busy/busy_section.sh "$RAW/busy" bench/busy/before.txt "$OUT"
}
windows_tools() { command -v x86_64-w64-mingw32-g++-posix > /dev/null && command -v wine > /dev/null; }

if [ "${ORVEL_BENCH_ONLY:-}" = busy ]; then
    [ -f "$OUT" ] || { echo "bench.sh: no $OUT to put the busy-workstation section in" >&2; exit 1; }
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DORVEL_WERROR=ON > "$RAW/cmake.log"
    cmake --build "$BUILD" --target bench_busy > "$RAW/build.log"
    busy_section
    step "wrote the busy-workstation section of $OUT"
    exit 0
fi
# orvelctl sweeping a /24 and a /16 behind the routed lab's router: its own
# section of OUT (bench/routed/routed_section.sh). The /16 at the default pace
# takes about 11 minutes; the quick mode sweeps it at 2,000 datagrams a second.
routed_section() {
    step "devices behind a router (a /24 and a /16 swept)"
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DORVEL_WERROR=ON > "$RAW/cmake.log"
    cmake --build "$BUILD" --target orvelctl orvel_devsim > "$RAW/build.log"
    local rate=""
    [ "$QUICK" = 1 ] && rate=2000
    bash bench/routed/routed_section.sh "$BUILD/tools/orvelctl/orvelctl" "$BUILD/tools/devsim/orvel_devsim" \
        "$RAW/routed" "$OUT" $rate || echo "routed_section.sh: exit $? (no section on devices behind a router)" >&2
}

if [ "${ORVEL_BENCH_ONLY:-}" = routed ]; then
    [ -f "$OUT" ] || { echo "bench.sh: no $OUT to put the routed section in" >&2; exit 1; }
    routed_section
    step "wrote the section on devices behind a router of $OUT"
    exit 0
fi

if [ "${ORVEL_BENCH_ONLY:-}" = windows ]; then
    [ -f "$OUT" ] || { echo "bench.sh: no $OUT to put the Windows section in" >&2; exit 1; }
    windows_section
    step "wrote the Windows section of $OUT"
    exit 0
fi

step "build"
# -O2: gcc 12 at -O3 reports a false -Wrestrict in std::string (bug 105329).
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DORVEL_WERROR=ON > "$RAW/cmake.log"
cmake --build "$BUILD" --target bench_codec bench_window bench_intake bench_scale bench_timing bench_startup \
    bench_busy > "$RAW/build.log"

GB_FLAGS=(--benchmark_repetitions=$REPS --benchmark_report_aggregates_only=true --benchmark_min_time=$MIN_TIME
          --benchmark_format=json)
step "micro-benchmarks: codec"
"$BUILD/bench/codec/bench_codec" "${GB_FLAGS[@]}" > "$RAW/codec.json"
step "micro-benchmarks: window (offscreen)"
QT_QPA_PLATFORM=offscreen "$BUILD/bench/window/bench_window" "${GB_FLAGS[@]}" > "$RAW/window.json" 2> /dev/null

step "intake at line rate (stock receive buffer)"
# More runs than elsewhere: a run loses either nothing or thousands, so what
# tells is how many runs were whole.
for run in $(seq "$INTAKE_RUNS"); do
    QT_QPA_PLATFORM=offscreen "$BUILD/bench/receive/bench_intake" --devices 10000 --steps "$INTAKE_STEPS" \
        > "$RAW/intake.$run" 2> /dev/null || echo "bench_intake: exit $?" >&2
done

step "discovery at scale"
SCENARIOS=("--devices 1000" "--devices 10000" "--devices 65534" "--announcements 1000")
for i in "${!SCENARIOS[@]}"; do
    for run in $(seq "$SCALE_RUNS"); do
        # shellcheck disable=SC2086
        QT_QPA_PLATFORM=offscreen "$BUILD/bench/scale/bench_scale" ${SCENARIOS[$i]} > "$RAW/scale$i.$run" 2> /dev/null \
            || echo "bench_scale ${SCENARIOS[$i]}: exit $? (see complete=)" >&2
    done
done

step "start-up and idle (Xvfb, then offscreen)"
"$BUILD/bench/startup/bench_startup" --runs "$STARTUP_RUNS" --idle-seconds "$IDLE_S" --xvfb > "$RAW/startup_xcb" \
    || echo "bench_startup --xvfb: exit $?" >&2
QT_QPA_PLATFORM=offscreen "$BUILD/bench/startup/bench_startup" --runs "$STARTUP_RUNS" --idle-seconds 0 \
    > "$RAW/startup_offscreen" || echo "bench_startup (offscreen): exit $?" >&2

step "timing fidelity"
QT_QPA_PLATFORM=offscreen "$BUILD/bench/timing/bench_timing" --rounds "$TIMING_ROUNDS" > "$RAW/timing" 2> "$RAW/timing.err" \
    || { cat "$RAW/timing.err" >&2; echo "bench_timing failed" >&2; }

LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)

# --- report -----------------------------------------------------------------

kv() { sed -n "s/^$2=//p" "$1" | head -1; }
# Median over the runs of one scale scenario.
kv_median() { for f in "$RAW"/scale"$1".*; do kv "$f" "$2"; done | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
kv_max() { for f in "$RAW"/scale"$1".*; do kv "$f" "$2"; done | sort -n | tail -1; }
kv_all() { for f in "$RAW"/scale"$1".*; do kv "$f" "$2"; done | sort -u | paste -sd/; }
ki_median() { for f in "$RAW"/intake.*; do kv "$f" "$1"; done | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
ki_max() { for f in "$RAW"/intake.*; do kv "$f" "$1"; done | sort -n | tail -1; }
ki_whole() { for f in "$RAW"/intake.*; do kv "$f" "$1"; done | grep -c '^yes$' || true; }
ki_all() { for f in "$RAW"/intake.*; do kv "$f" "$1"; done | sort -u | paste -sd/; }
# Median real time (ns) of a Google Benchmark case, or one of its counters.
gb() { jq -r --arg n "$2" --arg f "${3:-real_time}" \
    '.benchmarks[] | select(.aggregate_name=="median" and .run_name==$n) | .[$f]' "$RAW/$1.json"; }
fmt() { awk -v v="$1" -v d="${2:-1}" 'BEGIN { printf "%.*f", d, v }'; }
div() { awk -v a="$1" -v b="$2" -v d="${3:-2}" 'BEGIN { if (b == 0) print "-"; else printf "%.*f", d, a / b }'; }
us() { awk -v v="$1" 'BEGIN { printf "%.1f", v / 1000 }'; }
mb() { awk -v v="$1" 'BEGIN { printf "%.1f", v / 1024 }'; }

CPU_MODEL=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
QT_VERSION=$(dpkg-query -W -f='${Version}' qt6-base-dev 2> /dev/null || echo unknown)

{
cat << EOF
# Performance

Figures from \`scripts/bench.sh\`$([ "$QUICK" = 1 ] && echo " (quick mode: ORVEL_BENCH_QUICK=1)"), $(date -u '+%Y-%m-%d %H:%M UTC').
Benchmarks do not gate CI; \`ctest -L bench\` runs each once, briefly, so they keep building and running.

## Machine

| | |
|---|---|
| CPU | $CPU_MODEL, $(nproc) cores available |
| Memory | $(awk '/MemTotal/ { printf "%.1f GB", $2 / 1048576 }' /proc/meminfo) |
| Kernel | $(uname -r) |
| Compiler | $(gcc --version | head -1), -O2 |
| Qt | $QT_VERSION |
| Load average (1, 5, 15 min) | $LOAD_BEFORE before, $LOAD_AFTER after: the machine is shared, so single figures carry noise; medians of $REPS repetitions below |

## Micro-benchmarks

### Frame codec against memcpy

Median time per message; the ratio is the codec's time over a \`memcpy\` of the same bytes in the same run
(the message for encoding, the frame for decoding). The decoder is the byte-at-a-time state machine the
protocol prescribes, so it is compared with copying, not expected to match it.

| message | encode ns | memcpy ns | encode / memcpy | decode ns | memcpy ns | decode / memcpy | decode MB/s |
|---|---|---|---|---|---|---|---|
EOF
for c in discover_104 announce_8 random_128 all_escaped_128; do
    e=$(gb codec "FrameEncode/$c"); em=$(gb codec "MemcpyMessage/$c")
    d=$(gb codec "FrameDecode/$c"); dm=$(gb codec "MemcpyFrame/$c")
    bps=$(gb codec "FrameDecode/$c" bytes_per_second)
    echo "| $c | $(fmt "$e") | $(fmt "$em") | $(div "$e" "$em" 1) | $(fmt "$d") | $(fmt "$dm") | $(div "$d" "$dm" 1) | $(div "$bps" 1000000 0) |"
done
r=$(gb codec ConfigReplyDecode); rm=$(gb codec MemcpyReply); a=$(gb codec AppAnnounceDecode)
cat << EOF

### Reply decoding

| operation | ns | against memcpy of the 104 bytes |
|---|---|---|
| configuration reply (\`DecodeConfigReply\`, 104 bytes) | $(fmt "$r") | $(div "$r" "$rm" 1)x ($(fmt "$rm") ns) |
| announcement (\`DecodeAppAnnounce\`) | $(fmt "$a") | |

### Rendering one answer

One device answer handed over by the receive side and rendered by the window's thread (offscreen platform),
with 0, 1,000 and 10,000 lines already listed. Only the answer is timed; a new line is taken out again
untimed, so the list keeps its length. Median microseconds per answer.

| lines listed | new device, configuration reply | new device, announcement | listed device, configuration reply | new device, then laid out and painted |
|---|---|---|---|---|
EOF
for n in 0 1000 10000; do
    echo "| $n | $(us "$(gb window "RenderNewReply/$n/manual_time")") | $(us "$(gb window "RenderNewAnnounce/$n/manual_time")") | $(us "$(gb window "RenderListedReply/$n/manual_time")") | $(us "$(gb window "RenderNewReplyShown/$n/manual_time")") |"
done
shown_growth=$(awk -v a="$(gb window RenderNewReplyShown/10000/manual_time)" \
    -v b="$(gb window RenderNewReplyShown/1000/manual_time)" 'BEGIN { print a - b }')
echo "| 10,000 / 0 | $(div "$(gb window RenderNewReply/10000/manual_time)" "$(gb window RenderNewReply/0/manual_time)") | $(div "$(gb window RenderNewAnnounce/10000/manual_time)" "$(gb window RenderNewAnnounce/0/manual_time)") | $(div "$(gb window RenderListedReply/10000/manual_time)" "$(gb window RenderListedReply/0/manual_time)") | $(div "$(gb window RenderNewReplyShown/10000/manual_time)" "$(gb window RenderNewReplyShown/1000/manual_time)") (10,000 / 1,000) |"
cat << EOF

The lookups go through the list's hash index and the insertion point is a binary search, so the rendering path
stays flat; what little grows is the insertion's move of the lines behind the new one (one array of strings, the
list view's model, which keeps one text per line and no item objects; the list box keeps a hash count per line).
In the last column the list is also laid out and painted once per answer. At 0 lines one row is painted, from
1,000 on a full viewport; from 1,000 to 10,000 lines Qt's list view adds about $(div "$shown_growth" 9000 0) ns
per listed line, its layout pass over every row after an insertion. That pass runs once per batch, not per
answer: answers that arrive together are coalesced into one batch, one layout and one paint.

### Pushing the 30 bindings

\`UpdateData(FALSE)\` on the shown window (offscreen), median microseconds; "controls painted" counts the
paint events of the 27 text-bound controls per push, so a push that writes nothing shows 0.

| case | µs per push | controls painted per push |
|---|---|---|
| nothing changed | $(us "$(gb window Push/unchanged/manual_time)") | $(fmt "$(gb window Push/unchanged/manual_time controls_painted)" 0) |
| everything changed | $(us "$(gb window Push/all_changed/manual_time)") | $(fmt "$(gb window Push/all_changed/manual_time controls_painted)" 0) |

## Intake at line rate, stock receive buffer

A workstation's kernel allows a receive buffer of \`net.core.rmem_max\` = 212,992 bytes (doubled by the kernel:
about 500 queued datagrams); this machine allows more, so the benchmark's own \`Sys\` caps the size the
transport asks for at the stock limit (a preloaded shim does the same for \`orvelctl\`). \`orvel_linerate\` (four
threads, \`sendmmsg\`) sends 10,000 devices' answers one veth away, as fast as the link takes them: every
device answers in both channels (20,000 datagrams) for the window; for \`orvelctl discover\` every device answers
in the one channel of its mode (10,000 datagrams), since one address in both modes is two devices to it. "Bare
loop": two threads that only \`recvmmsg\` into a buffer, on ports of their own, same cap, same run. The lossless
rate is found by halving between 0 and the full rate in $INTAKE_STEPS steps, the window and the bare loop taking
turns; a rate counts as lossless when every device is listed (every datagram received) and the kernel counted no
drop. $INTAKE_RUNS runs: medians, with the largest drop beside the median and the number of runs that lost nothing.

The sender stands in for the network, so it keeps to processors of its own: on this machine processors
$(ki_all sender_processors) for the sender, $(ki_all measured_processors) for the benchmark and what it starts
(the window, its receive threads, the bare loop, \`orvelctl\`); "shared" means fewer than eight were allowed and
everything shared them. Sharing them, a sending thread took a receive thread's processor for whole time slices
(about 4 ms, over 2,000 datagrams here), which no switch does. Before each run with no command the window has
finished laying out the list the benchmark emptied, as a window nobody is using has.

| receiver | datagrams | sender's rate /s | lines listed (datagrams read) | dropped (median, largest) | runs without loss | goal |
|---|---|---|---|---|---|---|
EOF
for r in ctl:"\`orvelctl discover\`, full rate" search:"window, search answered at full rate" \
         full_window:"window, no command, full rate" full_bare:"bare loop, full rate"; do
    k=${r%%:*}; label=${r#*:}
    goal="10,000 lines, 0 dropped"; [ "$k" = full_bare ] && goal="(the machine's limit)"
    echo "| $label | $(ki_median "${k}_sent") | $(ki_median "${k}_rate_per_s") | $(ki_all "${k}_taken") | $(ki_median "${k}_dropped"), $(ki_max "${k}_dropped") | $(ki_whole "${k}_lossless") of $INTAKE_RUNS | $goal |"
done
cat << EOF

| highest lossless rate | datagrams /s |
|---|---|
| window | $(ki_median lossless_window_rate_per_s) |
| bare loop | $(ki_median lossless_bare_rate_per_s) |
| window / bare loop (goal at least 0.8) | **$(ki_median lossless_ratio)** |

## Discovery at scale

The real window (\`COrvel_configDlg\`, offscreen) with its real transport and the stock receive buffer (as above),
in a private network namespace one veth away from \`orvel_linerate --answer\`: N devices on 10.78.0.0/16, each
answering in both channels at the sender's full rate, the sender on processors of its own as above. "Search": \`OnSearch\` runs its whole sequence while the
crowd answers; "announcements": no command runs, one discovery message goes out and N announcements come back.
Time is from the end of the search sequence (from the discovery for announcements) to the first paint of the list
that shows its last line; the longest stall is the largest gap between the ticks of a 1 ms timer on the window's
thread over that time. Median of $SCALE_RUNS run(s); peak memory is the process's VmHWM, the largest over the
runs. Goals for the whole /16 (65,534 devices): every line listed and sorted, the last line shown at most 500 ms
after the sequence, at most 64 MB resident, no stall over 50 ms.

| scenario | devices answered | lines listed | all listed, sorted | datagrams received | dropped (receive buffer) | sender's rate /s | search sequence ms | to last line shown ms | longest stall ms | peak memory MB | growth MB |
|---|---|---|---|---|---|---|---|---|---|---|---|
EOF
names=("search, 1,000 devices" "search, 10,000 devices" "search, 65,534 devices (a /16)" "1,000 announcements")
for i in "${!SCENARIOS[@]}"; do
    seq_ms=$(kv_median "$i" sequence_ms)
    [ "$i" = 3 ] && seq_ms="(none)"
    echo "| ${names[$i]} | $(kv_all "$i" answered) | $(kv_all "$i" lines) | $(kv_all "$i" complete) | $(kv_median "$i" received_datagrams) | $(kv_max "$i" rcvbuf_drops) | $(kv_median "$i" send_rate_per_s) | $seq_ms | $(kv_median "$i" end_to_last_line_ms) | $(kv_max "$i" longest_stall_ms) | $(mb "$(kv_max "$i" peak_kb)") | $(mb "$(( $(kv_max "$i" peak_kb) - $(kv_median "$i" peak_before_kb) ))") |"
done
echo "| goal, 65,534 devices | 65534 | 65534 | yes | | | | | at most 500 | at most 50 | at most 64 | |"
growth_kb() { echo $(( $(kv_max "$1" peak_kb) - $(kv_median "$1" peak_before_kb) )); }
cat << EOF

How the search figures grow from 1,000 to 10,000 devices and from 10,000 to 65,534 (10× and 6.55× the lines):
time to the last line shown $(div "$(kv_median 1 end_to_last_line_ms)" "$(kv_median 0 end_to_last_line_ms)" 1)× and
$(div "$(kv_median 2 end_to_last_line_ms)" "$(kv_median 1 end_to_last_line_ms)" 1)×, longest stall
$(div "$(kv_max 1 longest_stall_ms)" "$(kv_max 0 longest_stall_ms)" 1)× and $(div "$(kv_max 2 longest_stall_ms)" "$(kv_max 1 longest_stall_ms)" 1)×,
memory growth $(div "$(growth_kb 1)" "$(growth_kb 0)" 1)× and $(div "$(growth_kb 2)" "$(growth_kb 1)" 1)×. The window renders
the answers a slice of 2,048 at a time: a slice's new lines are merged into the list in one pass, and the list view
hears of one insertion per run of lines that land together. What can grow faster than the lines is that one pass over
the list per slice (the merge and the view's layout of every row); it stays within each slice's stall.
EOF
X="$RAW/startup_xcb"; O="$RAW/startup_offscreen"
cat << EOF

## Start-up and idle

\`orvel_config\` against \`plain_dialog\`: plain Qt Widgets that build the same 65 controls from the window's template,
with the same texts, dialog font, geometry and style, and nothing else (no sockets, threads, timer, icon or dialog
layer). Both are started alternately in the same run, each inside a private network namespace with one veth network
(the configurator binds its sockets at start). The private Xvfb runs with \`-noreset\`, as a desktop keeps its state
while other clients stay connected; without it each start would meet the server resetting after the one before.
First paint: from \`fork\` to the first frame of the window handed to the window system, reported by a probe
preloaded into both alike. Resident memory: one second after that frame.
Medians of $STARTUP_RUNS starts. Goal: each ratio at most 1.1 under Xvfb.

| platform | program | first paint ms (median, min) | resident MB | threads | sockets |
|---|---|---|---|---|---|
| Xvfb (xcb) | orvel_config | $(kv "$X" orvel_config_first_paint_ms), $(kv "$X" orvel_config_first_paint_min_ms) | $(mb "$(kv "$X" orvel_config_rss_kb)") | $(kv "$X" orvel_config_threads) | $(kv "$X" orvel_config_sockets) |
| Xvfb (xcb) | plain_dialog | $(kv "$X" plain_dialog_first_paint_ms), $(kv "$X" plain_dialog_first_paint_min_ms) | $(mb "$(kv "$X" plain_dialog_rss_kb)") | $(kv "$X" plain_dialog_threads) | $(kv "$X" plain_dialog_sockets) |
| Xvfb (xcb) | ratio (goal at most 1.1) | **$(kv "$X" first_paint_ratio)** | **$(kv "$X" rss_ratio)** | | |
| offscreen | orvel_config | $(kv "$O" orvel_config_first_paint_ms), $(kv "$O" orvel_config_first_paint_min_ms) | $(mb "$(kv "$O" orvel_config_rss_kb)") | $(kv "$O" orvel_config_threads) | $(kv "$O" orvel_config_sockets) |
| offscreen | plain_dialog | $(kv "$O" plain_dialog_first_paint_ms), $(kv "$O" plain_dialog_first_paint_min_ms) | $(mb "$(kv "$O" plain_dialog_rss_kb)") | $(kv "$O" plain_dialog_threads) | $(kv "$O" plain_dialog_sockets) |
| offscreen | ratio | **$(kv "$O" first_paint_ratio)** | **$(kv "$O" rss_ratio)** | | |

Starts that showed no window within 30 s and were repeated: $(kv "$X" failed_starts) under Xvfb, $(kv "$O" failed_starts) offscreen.

What the configurator carries beyond the plain dialog: its two receive threads and their two sockets (the X
connection is the socket both have), the transport, the dialog layer with its one-second timer, the check that
the display answers (one more X connection, held until Qt has its own) and the window icon (three sizes, compiled in
as pixels): together
$(awk -v a="$(kv "$X" orvel_config_rss_kb)" -v b="$(kv "$X" plain_dialog_rss_kb)" 'BEGIN { printf "%.1f", (a - b) / 1024 }') MB of resident memory and
$(awk -v a="$(kv "$X" orvel_config_first_paint_ms)" -v b="$(kv "$X" plain_dialog_first_paint_ms)" 'BEGIN { printf "%.1f", a - b }') ms of first paint under Xvfb (medians).

Each part on its own, from the configurator started without it in the same alternation (its transport: the
interface table, the two receive sockets and their threads; its icon: the resource taken out, so the window has
none). A part's cost is the configurator's median less that of the configurator without it; a difference of a few
milliseconds is within the spread of these starts.

| platform | program | first paint ms (median, min) | resident MB | threads | sockets | cost: first paint ms | cost: resident MB |
|---|---|---|---|---|---|---|---|
EOF
for part in transport icon; do
    for F in "$X" "$O"; do
        [ "$F" = "$X" ] && platform="Xvfb (xcb)" || platform="offscreen"
        echo "| $platform | without $part | $(kv "$F" "without_${part}_first_paint_ms"), $(kv "$F" "without_${part}_first_paint_min_ms") | $(mb "$(kv "$F" "without_${part}_rss_kb")") | $(kv "$F" "without_${part}_threads") | $(kv "$F" "without_${part}_sockets") | $(awk -v a="$(kv "$F" orvel_config_first_paint_ms)" -v b="$(kv "$F" "without_${part}_first_paint_ms")" 'BEGIN { printf "%.1f", a - b }') | $(awk -v a="$(kv "$F" orvel_config_rss_kb)" -v b="$(kv "$F" "without_${part}_rss_kb")" 'BEGIN { printf "%.2f", (a - b) / 1024 }') |"
    done
done
cat << EOF

Idle, Xvfb, both programs side by side over the same $(kv "$X" idle_seconds) seconds after start-up (CPU of all threads from
schedstat; the kernel's count of voluntary context switches, which on this kernel undercounts timer wake-ups):

| program | CPU ms | CPU per second | voluntary context switches per second |
|---|---|---|---|
| orvel_config | $(kv "$X" orvel_config_idle_cpu_ms) | $(div "$(kv "$X" orvel_config_idle_cpu_ms)" "$(kv "$X" idle_seconds)" 3) ms ($(div "$(kv "$X" orvel_config_idle_cpu_ms)" "$(( $(kv "$X" idle_seconds) * 10 ))" 4) % of a core) | $(kv "$X" orvel_config_idle_wakeups_per_s) |
| plain_dialog | $(kv "$X" plain_dialog_idle_cpu_ms) | $(div "$(kv "$X" plain_dialog_idle_cpu_ms)" "$(kv "$X" idle_seconds)" 3) ms | $(kv "$X" plain_dialog_idle_wakeups_per_s) |

The configurator wakes once a second for the refresh tick (strace shows one poll time-out a second and nothing
else); with nothing pending the tick pushes nothing, so it costs $(div "$(kv "$X" orvel_config_idle_cpu_ms)" "$(kv "$X" idle_seconds)" 3) ms of CPU a second.

## Timing fidelity

The real window and transport against two simulated devices (one per mode), offscreen, in a private network.
Real duration of each command against the sum of its sleeps; "per step" spreads the excess over the command's
sleeps; "outside sleeps" is the time the command spent in its sends, pushes and repaints. A bare 500 ms sleep
overshoots by $(kv "$RAW/timing" sleep_overshoot_ms) ms. Median of $(kv "$RAW/timing" rounds) round(s).

| command | sum of sleeps ms | real ms | ratio | excess per step ms | inside sleeps ms | outside sleeps ms |
|---|---|---|---|---|---|---|
EOF
T="$RAW/timing"
for c in search:"search" select_settings:"selection, settings-mode line" select_app:"selection, application-mode line" \
         switch_to_app:"switch to application mode" switch_to_settings:"switch to settings mode" set_can:"setting (CAN speed)"; do
    k=${c%%:*}; label=${c#*:}
    echo "| $label | $(kv "$T" "${k}_sum_ms") | $(kv "$T" "${k}_real_ms") | $(kv "$T" "${k}_ratio") | $(kv "$T" "${k}_per_step_ms") | $(kv "$T" "${k}_slept_ms") | $(kv "$T" "${k}_work_ms") |"
done
cat << EOF

The sleeps are relative (\`Sys::Sleep\`), so whatever a step does between them adds to the command's length: at
most $(for k in search select_settings select_app switch_to_app switch_to_settings set_can; do kv "$T" "${k}_per_step_ms"; done | sort -n | tail -1) ms per step here, almost all of it outside the sleeps (pushes, repaints of the progress bar, sends).

## The receive side, and why

What the stock buffer asks for: about 500 datagrams of slack, so at 800,000 datagrams a second a receive
thread may not be away for more than about half a millisecond. What stood in the way, and what replaced it:

- *One datagram per system call.* Each receive thread takes up to 64 datagrams per \`recvmmsg\` into buffers on
  its own stack (\`Sys::ReceiveBatch\`).
- *A wake-up per datagram.* A thread that finds its socket drained would be woken for the next datagram alone, and
  in a burst those wake-ups, not the work, overflow the buffer. A fixed pause after each short batch (100 µs asked,
  150 µs and more taken) cost most of the buffer at line rate by itself. Now, after traffic, the thread keeps
  looking without waiting (\`Sys::TryReceiveBatch\`: \`poll\` with no timeout, then \`recvmmsg\`) until its socket
  has stayed empty for 1 ms, and only then blocks again: a burst is taken without a single wake-up after its first
  datagram, an idle socket costs nothing, and a stop is seen within that millisecond.
- *A lock and a condition variable per datagram in \`orvelctl\`.* Its collector gathers each thread's answers on
  its own and passes them on at a batch end only if the lock is free at that moment; otherwise it keeps them for
  the next batch end, or for the moment the receive loop says its channel has gone quiet and it is about to block
  (\`ReplySink::OnQuiet\`). No receive thread ever sleeps on that lock, and \`discover\` sleeps through its wait
  instead of being woken by every batch.
- *A lock, an allocation and a hash insertion per datagram* (the old hand-over queue, shared by both threads).
  Each thread now copies the 24 (or 6) bytes the rendering reads into a queue of its own, one producer and one
  consumer, that grows in chunks of 4,096 arrivals and hands spent chunks back for reuse: no lock, no allocation
  per datagram, never a wait, and room for a whole /16 answering while a command blocks the window's thread. An
  atomic counter stamps the arrival order across both threads. The coalescing (first sighting of an address
  wins, the last member-changing reply is shown) moved to the window's thread, which merges both queues by that
  stamp, one stamp after the other (an arrival stamped but not yet pushed is waited for, not overtaken), so the
  end state and the serialisation are those of rendering one answer at a time, as before.
- *A wake-up posted per batch to the window.* The receive threads post one only when the window's thread has
  found the queues empty and rested; while a flood lasts the window's thread comes back by itself (the next slice
  after one turn of its event loop, or a 2 ms window timer), and the receive threads post nothing.
- *Rendering in one piece.* The window's thread renders at most 2,048 answers a turn of its event loop, so paints
  and input go on between slices, and a slice's new lines enter the list together: the list view's model merges
  them in one pass (instead of moving every line behind each new one).
- *A receive thread asleep in the middle of a burst.* A trace of the context switches (with the kernel's stacks)
  showed every lossy run start the same way: a receive thread slept for a few microseconds, on \`orvelctl\`'s
  collector lock or in the kernel, waiting for the process's memory map while the other receive thread mapped
  memory (its allocator arena, made at its first allocation; a fresh chunk of the window's queue) or while it
  faulted in a page of its own receive buffers. It was then woken onto the processor of the thread that woke it,
  and the two shared that processor in slices of about 4 ms (over 2,000 datagrams, four times the buffer) to the
  end of the burst. Now no receive thread takes a lock it can sleep on, maps memory or touches a page for the first
  time during a burst: its buffers are touched and its arena made when it starts, and the window's queue takes
  its chunks from a reserve of 16 a channel made with it (address space only, until arrivals fill them).
- *The lab's own share.* The sender's threads, on the same machine, took processors from the receive threads in
  the same way; it now keeps to processors of its own (see the intake section).

## Reproducing

\`\`\`sh
sudo scripts/bench.sh                        # everything, this file (about 23 minutes)
sudo ORVEL_BENCH_QUICK=1 scripts/bench.sh    # shorter runs, 10 s idle window
sudo ORVEL_BENCH_ONLY=windows scripts/bench.sh   # only the Windows section, under Wine (about 3 minutes)
sudo ORVEL_BENCH_ONLY=busy scripts/bench.sh      # only the busy-workstation section (about 3 minutes)
sudo ORVEL_BENCH_ONLY=routed scripts/bench.sh    # only the sweeps behind a router (about 12 minutes)
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
cmake --build build-bench --target bench_codec bench_window bench_intake bench_scale bench_timing bench_startup bench_busy
build-bench/bench/codec/bench_codec
QT_QPA_PLATFORM=offscreen build-bench/bench/window/bench_window
sudo build-bench/bench/receive/bench_intake --devices 10000 --steps 7
sudo build-bench/bench/scale/bench_scale --devices 65534        # or --announcements 1000
sudo build-bench/bench/startup/bench_startup --runs 40 --idle-seconds 60 --xvfb
sudo build-bench/bench/timing/bench_timing --rounds 3
sudo build-bench/bench/busy/bench_busy --runs 10 --rcvbuf 90112  # --devices, --cores, --rcvbuf: the load
ctest --test-dir build-bench -L bench                        # the smoke runs
\`\`\`
EOF
} > "$OUT"
busy_section
routed_section
if [ "${ORVEL_BENCH_WINDOWS:-1}" = 1 ] && windows_tools; then
    windows_section
fi
step "wrote $OUT"
