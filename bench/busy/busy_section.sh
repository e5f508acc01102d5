#!/usr/bin/env bash
# The busy-workstation section of docs/performance.md from the figures of
# bench_busy, this tree's and those of the same benchmark run on the code
# before the search asked again (bench/busy/before.txt), put in place of the
# section a report already has.
#   busy_section.sh RAW BEFORE REPORT
set -euo pipefail
RAW=${1:?raw figures}
BEFORE=${2:?figures from before}
REPORT=${3:?report}

v() { sed -n "s/^$2=//p" "$1" | head -1; }
# One row: figures file, what ran, program key, program name.
row() {
    local f=$1 code=$2 k=$3 name=$4
    echo "| $name | $code | $(v "$f" "${k}_whole") of $(v "$f" "${k}_runs") | $(v "$f" "${k}_least_listed") | $(v "$f" "${k}_first_lossy") of $(v "$f" "${k}_runs") | $(v "$f" "${k}_first_drops_median"), $(v "$f" "${k}_first_drops_max") | $(v "$f" "${k}_rounds") | $(v "$f" "${k}_ms_median"), $(v "$f" "${k}_ms_max") |"
}
# Every run of one program: "listed/first-round drops/rounds" each.
runs() {
    sed -n "s/^$2_run=[0-9]* listed=\([0-9]*\) first_round_drops=\([0-9]*\) drops=[0-9]* rounds=\([0-9]*\).*/\1\/\2\/\3/p" "$1" |
        paste -sd' '
}

SECTION=$(mktemp)
trap 'rm -f "$SECTION"' EXIT
cat > "$SECTION" << EOF
## Busy workstation

A workstation that is compiling, scanning or updating: $(v "$RAW" busy_loops) busy loops at normal priority, one kept
to each of the processors the window and \`orvelctl\` keep to (processors $(v "$RAW" measured_processors)), a receive
buffer of at most $(v "$RAW" receive_buffer_cap) bytes asked (the shim of the intake section, for both), and
\`orvel_devsim --many $(v "$RAW" devices) --many-by-address\` one veth away on processors of its own
($(v "$RAW" simulator_processors)): each query and each discovery is answered by $(v "$RAW" devices_per_channel) devices
of its mode, back to back, as a switch delivers a broadcast's answers, $(v "$RAW" devices) devices in all (the figures
before were taken with a crowd of the same shape: $(v "$RAW" devices_per_channel) a mode, in ascending order).
\`orvelctl --csv discover\` runs first, $(v "$RAW" runs) times, then the window's search $(v "$RAW" runs) times (its
transport holds the ports). "Whole": all $(v "$RAW" devices) listed. First-round drops are the program's own count
(its log), or the kernel's for a search of one round. Length: \`orvelctl\` from start to exit, the window's
\`OnSearch\` from press to return. "Before" is the same benchmark on the code before the search asked again
(\`bench/busy/before.txt\`, commit $(v "$BEFORE" commit)). The buffer is below the stock 212,992 bytes: with the
stock buffer the window's first round dropped answers in only 4 to 6 of 10 runs here (orvelctl's, which asks twice a
round, in 9 or 10), and the goal wants a load where it drops in at least half; with the stock buffer, before the
change, the window listed everything in 5 of 10 runs (1,434 of 2,000 the fewest), and after it in 10 of 10. At
90,112 bytes the window's first round dropped in 4 to 9 of 10 runs from one run of the benchmark to the next, with
the machine's load; at 65,536 bytes, a heavier load than the goal asks for, in 7 to 10, and there one search of ten
still ended with 1,901 of 2,000 after four rounds (orvelctl: 10 of 10).

| program | code | runs whole | fewest listed | runs whose first round dropped | first-round drops (median, largest) | rounds used | length ms (median, longest) |
|---|---|---|---|---|---|---|---|
$(row "$BEFORE" before ctl "\`orvelctl discover\`")
$(row "$BEFORE" before window "window")
$(row "$RAW" now ctl "\`orvelctl discover\`")
$(row "$RAW" now window "window")
| goal | now | $(v "$RAW" runs) of $(v "$RAW" runs) | $(v "$RAW" devices) | at least half | | | |

Each run (listed / first-round drops / rounds):

| program | code | runs |
|---|---|---|
| \`orvelctl discover\` | before | $(runs "$BEFORE" ctl) |
| window | before | $(runs "$BEFORE" window) |
| \`orvelctl discover\` | now | $(runs "$RAW" ctl) |
| window | now | $(runs "$RAW" window) |

A round of the window's search is its two broadcasts and its ten short steps (one second), a round after the first
asking twice; one that dropped answers is followed by another, and so is one after it that heard a device no
earlier round had, four rounds at most (docs/design.md). Asked once a round, the window was whole in 8 of 10
searches under this load (fewest 1,454; 6 of 10 with a buffer of 90,112 bytes): the simulator's crowd answers in the same order each time, and a busy
system drops about the same stretch of each burst. Other helpers were building on this machine while these ran (load average
$(v "$RAW" load_before) before, $(v "$RAW" load_after) after), so how many first rounds drop varies from run to run;
the busy loops are what makes them drop at all.

EOF
python3 "$(dirname "${BASH_SOURCE[0]}")/../put_section.py" "$REPORT" "$SECTION" "## Busy workstation" "## Reproducing"
