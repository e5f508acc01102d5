#!/usr/bin/env bash
# Runs every benchmark and writes docs/performance.md: the micro-benchmarks,
# discovery at scale, start-up and idle, and timing fidelity, with the
# machine they ran on and the commands that reproduce them. Needs root: the
# end-to-end measurements run in private network namespaces they make themselves.
#   BUILD_DIR=...          build folder (default: build-bench/)
#   OUT=...                report (default: docs/performance.md)
#   ORVEL_BENCH_QUICK=1    short runs (a few minutes less; idle window 10 s)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
OUT=${OUT:-$ROOT/docs/performance.md}
QUICK=${ORVEL_BENCH_QUICK:-0}
cd "$ROOT"

if [ "$(id -u)" -ne 0 ]; then
    echo "bench.sh: needs root (the end-to-end measurements make private network namespaces)" >&2
    exit 1
fi
for tool in jq Xvfb ip; do
    command -v "$tool" > /dev/null || { echo "bench.sh: $tool missing (scripts/deps/perf.txt)" >&2; exit 1; }
done

if [ "$QUICK" = 1 ]; then
    REPS=2 MIN_TIME=0.05 SCALE_RUNS=1 STARTUP_RUNS=3 IDLE_S=10 TIMING_ROUNDS=1
else
    REPS=5 MIN_TIME=0.2 SCALE_RUNS=3 STARTUP_RUNS=10 IDLE_S=60 TIMING_ROUNDS=3
fi

RAW=$(mktemp -d /tmp/orvel-bench.XXXXXX)
trap 'rm -rf "$RAW"' EXIT
step() { printf '\n=== %s (%s)\n' "$*" "$(date +%T)" >&2; }

LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)

step "build"
# -O2: gcc 12 at -O3 reports a false -Wrestrict in std::string (bug 105329).
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DORVEL_WERROR=ON > "$RAW/cmake.log"
cmake --build "$BUILD" --target bench_codec bench_window bench_scale bench_timing bench_startup > "$RAW/build.log"

GB_FLAGS=(--benchmark_repetitions=$REPS --benchmark_report_aggregates_only=true --benchmark_min_time=$MIN_TIME
          --benchmark_format=json)
step "micro-benchmarks: codec"
"$BUILD/bench/codec/bench_codec" "${GB_FLAGS[@]}" > "$RAW/codec.json"
step "micro-benchmarks: window (offscreen)"
QT_QPA_PLATFORM=offscreen "$BUILD/bench/window/bench_window" "${GB_FLAGS[@]}" > "$RAW/window.json" 2> /dev/null

step "discovery at scale"
SCENARIOS=("--devices 1000" "--devices 10000" "--announcements 1000")
for i in "${!SCENARIOS[@]}"; do
    for run in $(seq "$SCALE_RUNS"); do
        # shellcheck disable=SC2086
        QT_QPA_PLATFORM=offscreen "$BUILD/bench/scale/bench_scale" ${SCENARIOS[$i]} > "$RAW/scale$i.$run" 2> /dev/null \
            || echo "bench_scale ${SCENARIOS[$i]}: exit $? (see complete=)" >&2
    done
done

step "start-up and idle (Xvfb, then offscreen)"
"$BUILD/bench/startup/bench_startup" --runs "$STARTUP_RUNS" --idle-seconds "$IDLE_S" --xvfb > "$RAW/startup_xcb"
QT_QPA_PLATFORM=offscreen "$BUILD/bench/startup/bench_startup" --runs "$STARTUP_RUNS" --idle-seconds 0 \
    > "$RAW/startup_offscreen"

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
stays flat; what little grows is the insertion's move of the lines behind the new one (two arrays of pointers).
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

## Discovery at scale

The real window (\`COrvel_configDlg\`, offscreen) with its real transport, in a private network namespace one veth
away from \`orvel_devsim --many N\`. "Search": \`OnSearch\` runs its whole sequence while the crowd answers the
configuration query and the discovery message, each with N replies from N distinct addresses sent back to back;
"announcements": no command runs, one discovery message goes out and N announcements come back. Time is from the
end of the search sequence (from the discovery for announcements) to the first paint of the list that shows its
last line. Median of $SCALE_RUNS run(s); peak memory is the process's VmHWM, the largest over the runs.

| scenario | devices answered | lines listed | all listed | datagrams received | dropped (receive buffer) | simulator's send burst ms | search sequence ms | to last line shown ms | peak memory MB | growth MB |
|---|---|---|---|---|---|---|---|---|---|---|
EOF
names=("search, 1,000 devices" "search, 10,000 devices" "1,000 announcements")
for i in "${!SCENARIOS[@]}"; do
    seq_ms=$(kv_median "$i" sequence_ms)
    [ "$i" = 2 ] && seq_ms="(none)"
    echo "| ${names[$i]} | $(kv_all "$i" answered) | $(kv_all "$i" lines) | $(kv_all "$i" complete) | $(kv_median "$i" received_datagrams) | $(kv_max "$i" rcvbuf_drops) | $(kv_median "$i" send_burst_ms) | $seq_ms | $(kv_median "$i" end_to_last_line_ms) | $(mb "$(kv_max "$i" peak_kb)") | $(mb "$(( $(kv_max "$i" peak_kb) - $(kv_median "$i" peak_before_kb) ))") |"
done
X="$RAW/startup_xcb"; O="$RAW/startup_offscreen"
cat << EOF

## Start-up and idle

\`orvel_config\` against \`bare_dialog\` (an empty \`QDialog\` built in the same tree), started alternately in the
same run, each inside a private network namespace with one veth network (the configurator binds its sockets at
start). First paint: from \`fork\` to the first frame of the window handed to the window system, reported by a
probe preloaded into both alike. Resident memory: one second after that frame. Medians of $STARTUP_RUNS starts.
The bare dialog draws no text, so the configurator's first paint also carries the first use of fontconfig and
FreeType (its own dialog font included), which a profile of its start shows beside dynamic loading.

| platform | program | first paint ms (median, min) | resident MB |
|---|---|---|---|
| Xvfb (xcb) | orvel_config | $(kv "$X" orvel_config_first_paint_ms), $(kv "$X" orvel_config_first_paint_min_ms) | $(mb "$(kv "$X" orvel_config_rss_kb)") |
| Xvfb (xcb) | bare_dialog | $(kv "$X" bare_dialog_first_paint_ms), $(kv "$X" bare_dialog_first_paint_min_ms) | $(mb "$(kv "$X" bare_dialog_rss_kb)") |
| Xvfb (xcb) | ratio | **$(kv "$X" first_paint_ratio)** | **$(kv "$X" rss_ratio)** |
| offscreen | orvel_config | $(kv "$O" orvel_config_first_paint_ms), $(kv "$O" orvel_config_first_paint_min_ms) | $(mb "$(kv "$O" orvel_config_rss_kb)") |
| offscreen | bare_dialog | $(kv "$O" bare_dialog_first_paint_ms), $(kv "$O" bare_dialog_first_paint_min_ms) | $(mb "$(kv "$O" bare_dialog_rss_kb)") |
| offscreen | ratio | **$(kv "$O" first_paint_ratio)** | **$(kv "$O" rss_ratio)** |

Idle, Xvfb, both programs side by side over the same $(kv "$X" idle_seconds) seconds after start-up (CPU of all threads from
schedstat; the kernel's count of voluntary context switches, which on this kernel undercounts timer wake-ups):

| program | CPU ms | CPU per second | voluntary context switches per second |
|---|---|---|---|
| orvel_config | $(kv "$X" orvel_config_idle_cpu_ms) | $(div "$(kv "$X" orvel_config_idle_cpu_ms)" "$(kv "$X" idle_seconds)" 3) ms ($(div "$(kv "$X" orvel_config_idle_cpu_ms)" "$(( $(kv "$X" idle_seconds) * 10 ))" 4) % of a core) | $(kv "$X" orvel_config_idle_wakeups_per_s) |
| bare_dialog | $(kv "$X" bare_dialog_idle_cpu_ms) | $(div "$(kv "$X" bare_dialog_idle_cpu_ms)" "$(kv "$X" idle_seconds)" 3) ms | $(kv "$X" bare_dialog_idle_wakeups_per_s) |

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

## Reproducing

\`\`\`sh
sudo scripts/bench.sh                        # everything, this file (about 5 minutes)
sudo ORVEL_BENCH_QUICK=1 scripts/bench.sh    # shorter runs, 10 s idle window
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
cmake --build build-bench --target bench_codec bench_window bench_scale bench_timing bench_startup
build-bench/bench/codec/bench_codec
QT_QPA_PLATFORM=offscreen build-bench/bench/window/bench_window
sudo build-bench/bench/scale/bench_scale --devices 10000        # or --announcements 1000
sudo build-bench/bench/startup/bench_startup --runs 10 --idle-seconds 60 --xvfb
sudo build-bench/bench/timing/bench_timing --rounds 3
ctest --test-dir build-bench -L bench                        # the smoke runs
\`\`\`
EOF
} > "$OUT"
step "wrote $OUT"
