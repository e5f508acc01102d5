# SPDX-License-Identifier: MIT
"""The shipped orvel_config on a virtual X display, seen and driven as an operator would.

Input goes in through the X server (xdotool: keys, typing, clicks at a control's place); what
the window shows comes back through Qt's accessibility bridge over AT-SPI, which reports each
control's text, place, focus and selection as the operator sees them. Controls are found by
their place in the window's layout (dialog units scaled by the window's own size), so the
program needs nothing of its own for this. Needs Debian's python3 with gi and Atspi, an AT-SPI
bus (run under dbus-run-session) and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 for the program.
"""

import os
import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from operator_tour import EDIT_GATEWAY, EDIT_IP, EDIT_MAC, EDIT_MASK, LIST, PROGRESS  # noqa: E402

# Size of the window's template and the place (x, y) of each control that the tests use, in
# dialog units, with the role the accessibility bridge gives it.
TEMPLATE_SIZE = (623, 270)
CONTROLS = {
    2: ("push button", 500, 249),
    3: ("push button", 566, 55),
    4: ("push button", 14, 142),
    5: ("push button", 315, 18),
    6: ("push button", 566, 83),
    7: ("push button", 566, 112),
    8: ("push button", 566, 141),
    9: ("push button", 566, 171),
    10: ("push button", 14, 23),
    1001: ("list", 14, 39),
    1003: ("label", 219, 58),
    1004: ("label", 219, 19),
    1005: ("label", 219, 84),
    1007: ("label", 219, 113),
    1008: ("label", 219, 142),
    1025: ("label", 219, 171),
    1027: ("progress bar", 381, 20),
    1028: ("label", 34, 207),
    1029: ("label", 501, 207),
    1026: ("text", 423, 172),
}
for _x, _id in zip((412, 437, 462, 487, 512, 537), EDIT_MAC):
    CONTROLS[_id] = ("text", _x, 56)
for _row, _y, _xs in ((EDIT_IP, 84, (423, 460, 497, 534)), (EDIT_MASK, 113, (423, 460, 497, 534)),
                      (EDIT_GATEWAY, 142, (424, 461, 498, 535))):
    for _x, _id in zip(_xs, _row):
        CONTROLS[_id] = ("text", _x, _y)

class WindowError(Exception):
    pass


class VirtualDisplay:
    """Xvfb on the first free display number, reported by the server itself."""

    def __init__(self, width=1280, height=720):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 10
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            self.stop()
            raise WindowError("Xvfb did not report a display number")
        self.name = ":" + number.decode().strip()

    def __enter__(self):
        return self

    def __exit__(self, *_exc):
        self.stop()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Window:
    """The main window of one running orvel_config, on display `display`."""

    def __init__(self, display, program, log_path, readerless_stdout=False):
        """readerless_stdout: standard output is a pipe whose reader has gone (the log goes to
        log_path's standard error only), as after `orvel_config | head -n 1`."""
        self.display = display
        self.env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.log = open(log_path, "w")
        stdout, dead_end = self.log, None
        if readerless_stdout:
            reader, dead_end = os.pipe()
            os.close(reader)
            stdout = dead_end
        # Popen gives the program SIGPIPE's default action back (restore_signals), as a shell would.
        self.process = subprocess.Popen([program], env=self.env, stdout=stdout,
                                        stderr=self.log if readerless_stdout else subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL)
        if dead_end is not None:
            os.close(dead_end)
        self.dialog = None
        self.controls = {}
        # A command blocks the window's thread for up to 9.1 s; a query made meanwhile waits for it.
        Atspi.set_timeout(20000, 20000)

    # ---- finding the window and its controls ----

    def attach(self, caption, timeout=15.0):
        """Waits for the window with `caption` and finds every control at its place."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise WindowError(f"orvel_config ended with status {self.process.returncode} before its window")
            self.dialog = self._find_dialog(caption)
            if self.dialog is not None and self.dialog.get_child_count() > 0:
                break
            time.sleep(0.2)
        else:
            raise WindowError(f"no window '{caption}' on the accessibility bus within {timeout} s")
        self._locate_controls()

    def _find_dialog(self, caption):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None:
                continue
            try:
                if app.get_process_id() != self.process.pid:
                    continue
            except gi.repository.GLib.Error:
                continue
            for j in range(app.get_child_count()):
                child = app.get_child_at_index(j)
                if child is not None and child.get_name() == caption:
                    return child
        return None

    def extents(self, accessible):
        box = accessible.get_extents(Atspi.CoordType.SCREEN)
        return box.x, box.y, box.width, box.height

    def _locate_controls(self):
        x0, y0, width, height = self.extents(self.dialog)
        self.origin = (x0, y0)
        self.size = (width, height)
        scale_x, scale_y = width / TEMPLATE_SIZE[0], height / TEMPLATE_SIZE[1]
        children = [self.dialog.get_child_at_index(i) for i in range(self.dialog.get_child_count())]
        placed = [(child, child.get_role_name(), self.extents(child)) for child in children]
        missing = []
        for cid, (role, ux, uy) in CONTROLS.items():
            want = (x0 + ux * scale_x, y0 + uy * scale_y)
            found = [c for c, r, (x, y, _, _) in placed
                     if r == role and abs(x - want[0]) <= 2 and abs(y - want[1]) <= 2]
            if len(found) != 1:
                missing.append(f"{cid} ({role} at {ux},{uy}: {len(found)} found)")
            else:
                self.controls[cid] = found[0]
        if missing:
            raise WindowError("controls not at their places: " + ", ".join(missing))

    # ---- what the window shows ----

    def text(self, cid):
        """The text that control `cid` shows. A display is named after its label and tells its value as
        its description."""
        accessible = self.controls[cid]
        accessible.clear_cache()
        if accessible.get_role_name() == "text":
            return Atspi.Text.get_text(accessible, 0, -1)
        if accessible.get_role_name() == "label":
            return accessible.get_description()
        return accessible.get_name()

    def texts(self, ids):
        return [self.text(cid) for cid in ids]

    def _items(self):
        lst = self.controls[LIST]
        lst.clear_cache()
        items = [lst.get_child_at_index(i) for i in range(lst.get_child_count())]
        for item in items:
            item.clear_cache()
        return items

    def list_lines(self):
        return [item.get_name() for item in self._items()]

    def list_item(self, line):
        for item in self._items():
            if item.get_name() == line:
                return item
        raise WindowError(f"no line {line!r} in the device list")

    def selected_lines(self):
        return [item.get_name() for item in self._items()
                if item.get_state_set().contains(Atspi.StateType.SELECTED)]

    def progress(self):
        bar = self.controls[PROGRESS]
        return Atspi.Value.get_current_value(bar)

    def focused(self):
        """The id of the control with the keyboard focus, or None."""
        for cid, accessible in self.controls.items():
            accessible.clear_cache()
            if accessible.get_state_set().contains(Atspi.StateType.FOCUSED):
                return cid
        return None

    def wait_for(self, what, condition, timeout):
        """Polls condition() until it is true; returns the time it took, or raises."""
        start = time.monotonic()
        last_error = None
        while True:
            try:
                if condition():
                    return time.monotonic() - start
            except gi.repository.GLib.Error as error:  # the window was busy past the query's time-out
                last_error = error
            if time.monotonic() - start > timeout:
                raise WindowError(f"{what}: not within {timeout:.1f} s" + (f" ({last_error})" if last_error else ""))
            time.sleep(0.1)

    # ---- operator input ----

    def _xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, stdout=subprocess.DEVNULL)

    def focus_window(self):
        """Puts the pointer on the window and gives it the input focus (there is no window manager)."""
        x0, y0 = self.origin
        self._xdotool("mousemove", str(x0 + 5), str(y0 + 5))
        ids = subprocess.run(["xdotool", "search", "--pid", str(self.process.pid)], env=self.env,
                             capture_output=True, text=True).stdout.split()
        for wid in ids:
            subprocess.run(["xdotool", "windowfocus", wid], env=self.env, stderr=subprocess.DEVNULL)

    def key(self, *keys):
        self._xdotool("key", "--delay", "40", *keys)

    def type(self, text):
        self._xdotool("type", "--delay", "40", text)

    def click_at(self, accessible):
        x, y, width, height = self.extents(accessible)
        self._xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")

    def click(self, cid):
        self.click_at(self.controls[cid])

    def replace_text(self, cid, text):
        """Clicks into edit box `cid`, selects what it holds and types `text` over it."""
        self.click(cid)
        self.key("ctrl+a")
        self.type(text)

    def screenshot(self, path, margin=0):
        x0, y0 = self.origin
        width, height = self.size
        geometry = f"{width + 2 * margin}x{height + 2 * margin}+{max(0, x0 - margin)}+{max(0, y0 - margin)}"
        subprocess.run(["import", "-display", self.display, "-window", "root", "-crop", geometry, "+repage", path],
                       check=True)

    def stop(self, timeout=5.0):
        """Ends the program if it still runs; its exit status."""
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        return self.process.returncode
