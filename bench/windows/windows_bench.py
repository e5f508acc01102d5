# SPDX-License-Identifier: MIT
"""The Windows window and receive path under Wine, in the workstation namespace of a lab that
scripts/bench_windows.sh made (one veth to the devices' namespace, where the line-rate crowd runs).

Prints key=value lines:
- slice_*: bench_list_slice.exe, one 2,048-line slice into the window's list and into a bare list box.
- scale_*: orvel_config.exe searching while the crowd answers paced; window_scale_probe.exe presses the search
  button, watches the list grow and presses Tab now and then, timing each until the focus moved. Times are
  taken here, on one clock: the last answer is the crowd's end, the last line the probe's report of it.
- intake_*: intake_receiver.exe, the transport's receive path and a bare blocking-recv loop taking turns
  against the same crowd.
"""

import argparse
import fcntl
import os
import queue
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RUN_LIMIT_S = 600


def out(key, value):
    print(f"{key}={value}", flush=True)


class Wine:
    def __init__(self, prefix):
        self.env = dict(os.environ, WINEPREFIX=os.path.abspath(prefix), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d", WINEARCH="win64")
        os.makedirs(os.path.dirname(self.env["WINEPREFIX"]), exist_ok=True)
        self.lock = open(self.env["WINEPREFIX"] + ".lock", "w")
        fcntl.flock(self.lock, fcntl.LOCK_EX)  # one user of the prefix and its server at a time
        # A server of this prefix left from elsewhere would own our sockets in its namespace.
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL, check=False)
        subprocess.run(["wineserver", "-w"], env=self.env, check=False, timeout=60)
        if not os.path.exists(os.path.join(self.env["WINEPREFIX"], "system.reg")):
            subprocess.run(["wineboot", "-i"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=180, check=False)
            subprocess.run(["wineserver", "-w"], env=self.env, check=False, timeout=60)

    def start(self, args, **kwargs):
        return subprocess.Popen(["wine"] + args, env=self.env, text=True, bufsize=1, **kwargs)

    def end(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL, check=False)
        subprocess.run(["wineserver", "-w"], env=self.env, check=False, timeout=60)


def keyvalues(text):
    pairs = {}
    for line in text.splitlines():
        for item in line.split():
            if "=" in item:
                key, value = item.split("=", 1)
                pairs[key] = value
    return pairs


class Lines:
    """A child's output lines, each stamped with this process's clock on arrival."""

    def __init__(self, stream):
        self.queue = queue.Queue()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self.queue.put((time.monotonic(), line.rstrip("\n")))
        self.queue.put((time.monotonic(), None))

    def next(self, timeout):
        return self.queue.get(timeout=timeout)

    def until(self, prefix, timeout):
        deadline = time.monotonic() + timeout
        while True:
            stamp, line = self.next(max(0.1, deadline - time.monotonic()))
            if line is None:
                raise RuntimeError(f"ended before '{prefix}'")
            if line.startswith(prefix):
                return stamp, line


class Crowd:
    def __init__(self, devns, linerate, args, scratch):
        self.out = os.path.join(scratch, "crowd.out")
        if os.path.exists(self.out):
            os.remove(self.out)
        self.process = subprocess.Popen(["ip", "netns", "exec", devns, linerate] + args + ["--out", self.out],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.ended_at = None
        threading.Thread(target=self._watch, daemon=True).start()

    def _watch(self):
        self.process.wait()
        self.ended_at = time.monotonic()  # its last datagram went just before

    def wait_listening(self, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(self.out) and "listening=1" in open(self.out).read():
                return
            if self.process.poll() is not None:
                raise RuntimeError("the crowd ended before it listened")
            time.sleep(0.02)
        raise RuntimeError("the crowd did not listen")

    def wait_end(self, timeout):
        self.process.wait(timeout=timeout)
        deadline = time.monotonic() + 5
        while self.ended_at is None and time.monotonic() < deadline:
            time.sleep(0.01)
        return self.ended_at, keyvalues(open(self.out).read())


def slice_bench(wine, exe, reps):
    run = wine.start([exe, "--reps", str(reps)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    text, _ = run.communicate(timeout=RUN_LIMIT_S)
    for key, value in keyvalues(text).items():
        out(f"slice_{key}", value)


def scale_bench(wine, args, scratch):
    devices, rate = args.devices, args.rate
    probe = wine.start([args.probe, str(devices), str(args.settle_ms), str(RUN_LIMIT_S), str(args.key_every_ms)],
                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    program = wine.start([args.program], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    lines = Lines(probe.stdout)
    try:
        lines.until("found", 90)
        time.sleep(2)  # the window idle, as a window nobody uses is
        crowd = Crowd(args.devns, args.linerate, ["--answer", "--devices", str(devices), "--network", "10.78.0.0/16",
                                                  "--kinds", "split", "--rate", str(rate), "--timeout", "60"],
                      scratch)
        crowd.wait_listening()
        probe.stdin.write("go\n")
        probe.stdin.flush()
        pressed, _ = lines.until("pressed", 30)
        keys, last_count, last_count_at, done = [], 0, None, {}
        while True:
            stamp, line = lines.next(RUN_LIMIT_S)
            if line is None:
                break
            if line.startswith("count "):
                count = int(line.split()[1])
                if count != last_count:
                    last_count, last_count_at = count, stamp
                if args.trace:
                    print(f"# {stamp - pressed:.3f} {line}", file=sys.stderr)
            elif line.startswith("key "):
                keys.append(float(line.split()[1]))
                if args.trace:
                    print(f"# {stamp - pressed:.3f} {line}", file=sys.stderr)
            elif line.startswith("done "):
                done = keyvalues(line)
                break
        answers_end, crowd_figures = crowd.wait_end(120)
    finally:
        probe.kill()
        program.kill()
        wine.end()
    out("scale_devices", devices)
    out("scale_rate_per_s", crowd_figures.get("rate_per_s", "-"))
    out("scale_sent", crowd_figures.get("sent", "-"))
    out("scale_answers_s", f"{answers_end - pressed:.1f}")
    out("scale_lines", last_count)
    out("scale_last_line_s", f"{(last_count_at or pressed) - pressed:.1f}")
    out("scale_last_line_after_answers_s", f"{(last_count_at or pressed) - answers_end:.2f}")
    out("scale_keys", len(keys))
    out("scale_key_wait_max_ms", f"{max(keys):.1f}" if keys else "-")
    out("scale_key_wait_median_ms", f"{statistics.median(keys):.1f}" if keys else "-")
    out("scale_peak_memory_mb", f"{int(done.get('peak_memory_bytes', 0)) / 1048576:.1f}")
    out("scale_memory_mb", f"{int(done.get('memory_bytes', 0)) / 1048576:.1f}")


def intake_once(wine, args, exe, receiver, case, scratch):
    argv = [exe, str(case["cap"]), receiver] + (["40027", "40025"] if receiver == "bare" else [])
    run = wine.start(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    lines = Lines(run.stdout)
    try:
        lines.until("ready", 60)
        crowd_args = ["--to", "10.77.0.1", "--devices", str(case["devices"]), "--kinds", "both",
                      "--rate", str(case["rate"]), "--timeout", "60"]
        if receiver == "bare":
            crowd_args += ["--ports", "40027,40025"]
        crowd = Crowd(args.devns, args.linerate, crowd_args, scratch)
        _, figures = crowd.wait_end(120)
        time.sleep(1.0)  # what is queued is read
        run.stdin.write("stop\n")
        run.stdin.flush()
        text = ""
        while True:
            _, line = lines.next(30)
            if line is None:
                break
            text += line + "\n"
        got = keyvalues(text)
        return int(got.get("received", 0)), int(got.get("receive_buffer_bytes", -1)), figures
    finally:
        run.kill()


def parse_case(text):
    """RATE:CAP:DEVICES: datagrams a second (0: full rate), receive buffer cap in bytes (0: none), devices."""
    rate, cap, devices = (int(v) for v in text.split(":"))
    return {"rate": rate, "cap": cap, "devices": devices,
            "tag": f"{'full' if rate == 0 else 'paced'}_{'asked' if cap == 0 else 'stock'}"}


def intake_bench(wine, args, scratch):
    out("intake_runs", args.intake_runs)
    receivers = [("transport", args.receiver, "transport"), ("bare", args.receiver, "bare")]
    if args.before_receiver:
        receivers.append(("before", args.before_receiver, "transport"))
    for case in args.intake_cases:
        got = {name: [] for name, _, _ in receivers}
        granted = {}
        sent = []
        for _ in range(args.intake_runs):
            for name, exe, receiver in receivers:  # taking turns, so that the machine's load falls on all alike
                received, buffer, figures = intake_once(wine, args, exe, receiver, case, scratch)
                got[name].append(received)
                granted[name] = buffer
                sent.append(float(figures.get("rate_per_s", "0")))
        tag = case["tag"]
        out(f"intake_{tag}_datagrams", 2 * case["devices"])
        out(f"intake_{tag}_sender_rate_per_s", int(statistics.median(sent)))
        for name in got:
            out(f"intake_{tag}_{name}_median", int(statistics.median(got[name])))
            out(f"intake_{tag}_{name}_all", "/".join(str(v) for v in got[name]))
            out(f"intake_{tag}_{name}_buffer_bytes", granted[name])
        bare = statistics.median(got["bare"])
        for name in got:
            if name != "bare":
                ratio = f"{statistics.median(got[name]) / bare:.3f}" if bare else "-"
                out(f"intake_{tag}{'' if name == 'transport' else '_' + name}_ratio", ratio)
    wine.end()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--devns", required=True, help="the devices' network namespace")
    parser.add_argument("--linerate", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--slice", required=True)
    parser.add_argument("--receiver", required=True)
    parser.add_argument("--parts", default="slice,scale,intake")
    parser.add_argument("--trace", action="store_true", help="every count and key on standard error")
    parser.add_argument("--devices", type=int, default=65534)
    parser.add_argument("--rate", type=int, default=4000, help="datagrams a second, both kinds together")
    parser.add_argument("--settle-ms", type=int, default=5000)
    parser.add_argument("--key-every-ms", type=int, default=250)
    parser.add_argument("--slice-reps", type=int, default=5)
    parser.add_argument("--intake-cases", type=lambda s: [parse_case(c) for c in s.split(",")],
                        default=[parse_case(c) for c in ("0:0:10000", "40000:212992:50000")],
                        help="RATE:CAP:DEVICES,... (rate 0: full; cap 0: the 8 MiB the transport asks for)")
    parser.add_argument("--before-receiver", help="an intake_receiver.exe of an earlier tree, its transport too")
    parser.add_argument("--intake-runs", type=int, default=5)
    args = parser.parse_args()
    parts = args.parts.split(",")
    wine = Wine(args.prefix)
    with tempfile.TemporaryDirectory() as scratch:
        try:
            if "slice" in parts:
                slice_bench(wine, args.slice, args.slice_reps)
            if "scale" in parts:
                scale_bench(wine, args, scratch)
            if "intake" in parts:
                intake_bench(wine, args, scratch)
        finally:
            wine.end()
            wine.lock.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
