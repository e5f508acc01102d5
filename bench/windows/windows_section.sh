#!/usr/bin/env bash
# The Windows section of docs/performance.md from the figures of
# scripts/bench_windows.sh, put in place of the section a report already has
# (before "## Reproducing" when it has none).
#   windows_section.sh RAW REPORT
set -euo pipefail
RAW=${1:?raw figures}
REPORT=${2:?report}

v() { sed -n "s/^$1=//p" "$RAW" | head -1; }
div() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0 || a == "") print "-"; else printf "%.2f", a / b }'; }
# intake row: case tag, what the row shows
intake_row() {
    echo "| $2 | $(v "intake_$1_datagrams") | $(v "intake_$1_sender_rate_per_s") | $(v "intake_$1_transport_buffer_bytes") | $(v "intake_$1_transport_median"); $(v "intake_$1_transport_all") | $(v "intake_$1_bare_median"); $(v "intake_$1_bare_all") | **$(v "intake_$1_ratio")** |"
}

SECTION=$(mktemp)
trap 'rm -f "$SECTION"' EXIT
cat > "$SECTION" << EOF
## The Windows window under Wine

**These are Wine's figures, not Windows'.** The Windows build (MinGW-w64, the window on the Windows API itself) ran
under $(wine --version 2> /dev/null || echo Wine) on Xvfb on this machine, in a lab of its own (\`scripts/bench_windows.sh\`:
the workstation's namespace one veth away from the crowd's), $(date -u '+%Y-%m-%d %H:%M UTC'). Wine's window system, its
server and its sockets set the pace here: each figure stands beside bare Windows API code doing the same in the same
Wine, or beside a goal met under Wine. None of them tells how fast Windows itself is.

### One slice of lines

\`bench_list_slice\`: the window's \`ListAddMany\` (redraw off for the slice, room reserved, one repaint) against a bare
list box of the same styles, size and font in the same run doing the least the system allows (redraw off around the
adds, one repaint). The window adds a /16's answers 2,048 at a time, so its last slice meets $(v slice_preloaded_lines)
lines already listed. Medians of $(v slice_reps) runs; the last column adds the slice a line at a time with a paint
after each, as the window did before it batched them (one run).

| list | 2,048 lines into an empty list, ms | 2,048 lines into $(v slice_preloaded_lines), ms | a line at a time, painted, ms |
|---|---|---|---|
| the window (\`ListAddMany\`) | **$(v slice_window_slice_ms)** | **$(v slice_window_slice_preloaded_ms)** | $(v slice_window_per_line_slice_ms) |
| bare list box | $(v slice_bare_slice_ms) | $(v slice_bare_slice_preloaded_ms) | $(v slice_bare_per_line_slice_ms) |
| window / bare list box | $(div "$(v slice_window_slice_ms)" "$(v slice_bare_slice_ms)") | $(div "$(v slice_window_slice_preloaded_ms)" "$(v slice_bare_slice_preloaded_ms)") | |
| goal | under 100 | under 100 | |

What the window spends beyond the bare list box is one window message a line through the list's accessible-name
procedure and the line's conversion; a subclass of the common controls' kind (its data in a window property, which
Wine looks up in its server on every message) made that about 150 µs a line while answers came in.

### A /16 searched, the answers paced

\`orvel_config.exe\` with its real transport; \`window_scale_probe.exe\`, another program on the same desktop, presses
"Поиск устройств" and watches the list through the Windows API. The crowd (\`orvel_linerate --kinds split\`) answers the
search: $(v scale_devices) devices on 10.78.0.0/16, every other one with a configuration reply, the rest with an
announcement, paced at $(v scale_rate_per_s) datagrams a second in all, about 2,000 a second a channel, which Wine's
receive (about 10,000 a second a socket here) takes without loss: so the figures show the window, not Wine's sockets.
From the first line on the probe presses Tab (real input, through the system's input queue) every 250 ms and times
each until the focus has moved. Times are from pressing the search; the search sequence itself holds the window about a
second by design, before the first line. Memory: the window process's peak working set (under Wine its VmHWM).

| devices | lines listed | answers came over, s | last line, s | last line after the last answer, s | keys pressed | longest key wait, ms | median key wait, ms | peak memory, MB |
|---|---|---|---|---|---|---|---|---|
| $(v scale_devices) | $(v scale_lines) | $(v scale_answers_s) | $(v scale_last_line_s) | **$(v scale_last_line_after_answers_s)** | $(v scale_keys) | **$(v scale_key_wait_max_ms)** | $(v scale_key_wait_median_ms) | **$(v scale_peak_memory_mb)** |
| goal | 65534 | | | at most 2 | | at most 100 | | at most 64 |

Before this work the window added its lines one at a time with a paint after each (4–5 ms a line under Wine), and
its next slice was posted ahead of the operator's input, which the system hands out after posted messages. Measured
then under Wine with the same pacing: 20,000 devices listed 92 s after the search, 65,534 after 292 s (the answers had ended after
16.4 s), and a Tab pressed 3 s in moved the focus only once the list was whole (92.5 s and 292 s).

### Intake: the receive path against a bare recv loop

\`intake_receiver.exe\`: the transport's two receive threads (\`UDPs\`, handing every datagram to a sink that counts it)
against two threads that only call a blocking \`recv\` on ports of their own with the same receive buffer asked for,
taking turns against the same crowd (every device answering in both channels), $(v intake_runs) runs each. First a
burst at full rate with the 8 MiB the transport asks for. Then both capped at a stock Linux workstation's 212,992
bytes (Wine's sockets are Linux's: Linux grants what \`net.core.rmem_max\` allows, Windows the 8 MiB without
privilege) and the crowd paced above what Wine's receive takes for a few seconds, so that what is compared is how
fast each side drains its sockets. (A full-rate burst into the stock buffer tells nothing here: either side took
anything from 2,600 to 16,000 of 100,000, run by run, as the scheduler let its threads in.) Datagrams received:
median; every run.

| crowd | datagrams | sender's rate /s | receive buffer granted, bytes | transport received | bare loop received | transport / bare loop |
|---|---|---|---|---|---|---|
$(intake_row full_asked "full rate, 8 MiB asked")
$(intake_row paced_stock "paced, stock buffer")
| goal | | | | | | at least 0.9 |

EOF

python3 "$(dirname "${BASH_SOURCE[0]}")/../put_section.py" "$REPORT" "$SECTION" "## The Windows window under Wine" \
    "## Reproducing"
