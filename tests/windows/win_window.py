# SPDX-License-Identifier: MIT
"""orvel_config.exe under Wine, read and driven through the Windows API by window_probe.exe.

The probe runs under the same Wine prefix and server as the program (so it sees the program's
windows) and answers one request per line; see window_probe.cpp for the requests. Control ids
are those of template 102.
"""

import fcntl
import os
import subprocess
import time

WINE_RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "wine_run.sh")
VK_ESCAPE, VK_TAB, VK_RETURN, VK_SPACE = 0x1B, 0x09, 0x0D, 0x20


class WindowError(Exception):
    pass


class Busy(WindowError):
    """The window's thread did not answer a read in time: a command sequence runs."""


def _unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"n": "\n", "t": "\t", "r": "\r"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def _escape(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


class Probe:
    """One window_probe.exe; `command` starts it (wine, in the program's namespace)."""

    def __init__(self, command, env):
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, encoding="utf-8", bufsize=1)

    def ask(self, request):
        self.process.stdin.write(request + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline()
        if not answer:
            raise WindowError(f"the probe ended on {request!r}")
        answer = answer.rstrip("\n")
        if answer == "error busy":
            raise Busy(request)
        if answer.startswith("error"):
            raise WindowError(f"{request}: {answer[6:]}")
        return answer[3:] if answer.startswith("ok ") else ""

    def stop(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.close()
                self.process.wait(5)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()


class Window:
    """The main window as the probe sees it."""

    def __init__(self, probe):
        self.probe = probe

    def attach(self, caption, timeout=30.0):
        self.probe.ask(f"find {int(timeout * 1000)} {caption}")

    def count(self):
        return int(self.probe.ask("count"))

    def text(self, cid):
        return _unescape(self.probe.ask(f"text {cid}"))

    def texts(self, ids):
        return [self.text(cid) for cid in ids]

    def list_lines(self, cid=1001):
        payload = self.probe.ask(f"lines {cid}")
        return [_unescape(line) for line in payload.split("\t")] if payload else []

    def selection(self, cid=1001):
        return int(self.probe.ask(f"selection {cid}"))

    def select(self, index, cid=1001):
        self.probe.ask(f"select {cid} {index}")

    def progress(self, cid=1027):
        return int(self.probe.ask(f"progress {cid}"))

    def focused(self):
        return int(self.probe.ask("focus"))

    def click(self, cid):
        self.probe.ask(f"click {cid}")

    def type(self, cid, text):
        self.probe.ask(f"type {cid} {_escape(text)}")

    def key(self, vk):
        self.probe.ask(f"key {vk}")

    def boxes(self):
        payload = self.probe.ask("boxes")
        return [tuple(_unescape(part) for part in box.split("\t", 1)) for box in payload.split("\v")] if payload else []

    def answer_box(self):
        self.probe.ask("answer")

    def rect(self):
        """The window's frame on the screen: left, top, width, height."""
        return tuple(int(n) for n in self.probe.ask("rect").split())

    def alive(self):
        return self.probe.ask("alive") == "1"

    def wait_for(self, what, condition, timeout):
        """Polls condition() until it is true; returns the time it took, or raises."""
        start = time.monotonic()
        while True:
            try:
                if condition():
                    return time.monotonic() - start
            except Busy:
                pass
            if time.monotonic() - start > timeout:
                raise WindowError(f"{what}: not within {timeout:.1f} s")
            time.sleep(0.1)


def prepare_desktop_prefix(env, desktop_size, face="tahoma", dpi=96, font_probe=None):
    """Makes the prefix env["WINEPREFIX"] with the fonts and scaling every prefix of ours has
    (scripts/wine_run.sh), then with Wine's own desktop window, which draws captions and frames
    as Windows does (the display has no window manager); every program of the prefix shares it,
    the probe included. Call it before taking the prefix's lock: the runner takes it too."""
    command = [WINE_RUN, "--prefix", env["WINEPREFIX"], "--face", face, "--dpi", str(dpi), "--prepare"]
    if font_probe:
        command[1:1] = ["--font-probe", font_probe]
    subprocess.run(command, check=True, timeout=180)
    for key, name, value in ((r"HKCU\Software\Wine\Explorer", "Desktop", "Default"),
                             (r"HKCU\Software\Wine\Explorer\Desktops", "Default", desktop_size)):
        subprocess.run(["wine", "reg", "add", key, "/v", name, "/d", value, "/f"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60, check=True)
    subprocess.run(["wineserver", "-w"], env=env, timeout=60)


def open_desktop_prefix(prefix, desktop_size, face="tahoma", dpi=96, font_probe=None):
    """The environment of Wine programs in the prefix, made ready by prepare_desktop_prefix, and
    the prefix's lock, held until the returned file closes: one user of the prefix (and of its
    server) at a time."""
    env = dict(os.environ, WINEPREFIX=os.path.abspath(prefix), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d", WINEARCH="win64")
    os.makedirs(os.path.dirname(env["WINEPREFIX"]), exist_ok=True)
    prepare_desktop_prefix(env, desktop_size, face, dpi, font_probe)
    lock = open(env["WINEPREFIX"] + ".lock", "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    return env, lock
