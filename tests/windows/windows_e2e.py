# SPDX-License-Identifier: MIT
"""End-to-end run of orvel_config.exe under Wine against the lab's simulated devices.

The program and window_probe.exe share one Wine prefix and server in the lab's host namespace;
the probe reads the window through the Windows API (texts, list lines, progress, focus, message
boxes) and presses its buttons. Every step also checks what the devices received (their traffic
logs and state dumps), as tests/e2e/operator_e2e.py does for the Linux window. A failing step
ends the run. Run inside the lab's host namespace with a display (run_windows_e2e.sh does).
"""

import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import win_window as ww  # noqa: E402
from lab_devices import lab_devices  # noqa: E402
from operator_tour import (BUTTON_CLOSE, BUTTON_SEARCH, BUTTON_SELECT, BUTTON_SET_CAN,  # noqa: E402
                           BUTTON_SET_IP, BUTTON_SWITCH, CAPTION, DISPLAY_DEBUG,
                           DISPLAY_INFO, DISPLAY_IP, DISPLAY_MODE, EDIT_CAN, EDIT_GATEWAY, EDIT_IP, EDIT_MASK,
                           HOST_ADDRESSES, INFO_APP, INFO_START, NEW_CAN, NEW_GATEWAY, NEW_IP, NEW_MASK,
                           SUFFIX_APP, SUFFIX_SETTINGS, VALUE_CONTROLS, StepFailed, TourChecks, report, run_steps)

CONTROLS = 65
CAN_REJECTED = "Скорость не поддерживается.\n Используйте следующие значения: 1000, 800, 500, 250, 100"

REJECTED_CAN = "123"
RUN_LIMIT_S = 240
DESKTOP_SIZE = "1280x800"
SLACK_S = 5.0  # over a command's own duration: Wine, the hand-over and the next refresh tick


class Tour(TourChecks):
    def __init__(self, window, devices, shoot):
        super().__init__(window, devices, ww.WindowError)
        self.shoot = shoot

    def settled(self, name):
        self.expect_equal(self.w.progress(), 0, "progress bar after the command")
        self.shoot(name)

    def listed(self):
        return sorted((d.state()["ip"] + (SUFFIX_SETTINGS if d.state()["mode"] == "settings" else SUFFIX_APP)
                       for d in self.devices.values()), key=str.lower)

    # ---- the scenarios, in order ----

    def start(self):
        """The window opens with its 65 controls, the focus on "Завершение работы", then the first texts."""
        w = self.w
        w.attach(CAPTION)
        self.expect_equal(w.count(), CONTROLS, "controls in the window")
        self.wait_shown("mode word after the first tick", DISPLAY_MODE, "Отключен", 5)
        self.expect_equal(w.focused(), BUTTON_CLOSE, "first keyboard focus")
        self.expect_equal(w.text(DISPLAY_INFO), INFO_START, "first information text")
        self.expect_equal(w.texts(VALUE_CONTROLS), [""] * 24, "value texts before any device")
        self.expect_equal(w.list_lines(), [], "device list before a search")
        self.shoot("start")

    def search(self):
        """"Поиск устройств" lists every device of both subnets, sorted, each with its mode suffix."""
        w = self.w
        self.mark_all()
        w.click(BUTTON_SEARCH)
        expected = self.listed()
        try:
            w.wait_for("device list after the search", lambda: w.list_lines() == expected, 1.0 + SLACK_S)
        except ww.WindowError:
            raise StepFailed(f"device list {w.list_lines()}, want {expected}") from None
        self.expect({SUFFIX_APP, SUFFIX_SETTINGS} == {line[-12:] for line in expected}, "both modes listed")
        self.expect_equal(w.text(DISPLAY_DEBUG), "Обнаружено 2 сети:\n" + "".join(a + "\n" for a in HOST_ADDRESSES),
                          "address display")
        for device in self.devices.values():
            self.expect_traffic(device, [("OP_GET_CONFIG", 1), ("MSG_APP_DISCOVER", 1)])
            self.expect(all(d.local.endswith(".255") for d in device.new_traffic("rx")),
                        f"{device.node}: the search's requests came by broadcast")
        self.settled("search")

    def select_app_device(self, device):
        """An application-mode line and "Выбрать": the device is brought to settings mode and shown."""
        w = self.w
        line = device.start_ip + SUFFIX_APP
        lines = w.list_lines()
        self.require(line in lines, f"{line!r} not listed: {lines}")
        w.select(lines.index(line))
        w.wait_for("the line selected", lambda: w.selection() == lines.index(line), 2)
        device.mark()
        w.click(BUTTON_SELECT)
        self.wait_shown("the device's address after the selection", DISPLAY_IP, device.start_ip, 6.1 + SLACK_S)
        state = device.state()
        self.expect_equal(state["mode"], "settings", f"{device.node} mode after the selection")
        self.expect_device_shown(state)
        received = self.expect_traffic(device, [("MSG_APP_TO_SETTINGS", 1), ("OP_PRESENCE", 12),
                                                ("OP_GET_CONFIG", 1)])
        self.expect(received and received[0] == "MSG_APP_TO_SETTINGS" and received[-1] == "OP_GET_CONFIG",
                    f"{device.node}: the selection's order of requests: {received}")
        self.settled("select-app-device")

    def set_ip(self, device):
        """A new address, mask and gateway typed into the octet edits, the IP row's "Установить"."""
        w = self.w
        old_ip = device.state()["ip"]
        device.mark()
        for row, address in ((EDIT_IP, NEW_IP), (EDIT_MASK, NEW_MASK), (EDIT_GATEWAY, NEW_GATEWAY)):
            for cid, octet in zip(row, address.split(".")):
                w.type(cid, octet)
        typed = NEW_IP.split(".") + NEW_MASK.split(".") + NEW_GATEWAY.split(".")
        w.wait_for("the typed octets", lambda: w.texts(EDIT_IP + EDIT_MASK + EDIT_GATEWAY) == typed, 3)
        w.click(BUTTON_SET_IP)
        self.wait_shown("the new IP address", DISPLAY_IP, NEW_IP, 9.1 + SLACK_S)
        state = device.state()
        self.expect_equal((state["ip"], state["mask"], state["gw"]), (NEW_IP, NEW_MASK, NEW_GATEWAY),
                          "device's address, mask and gateway")
        received = device.new_traffic("rx")
        self.expect_equal([(d.local, d.meaning) for d in received if d.meaning.startswith("OP_SET_NET")],
                          [(old_ip, f"OP_SET_NET ip={NEW_IP} mask={NEW_MASK} gw={NEW_GATEWAY}")],
                          "network request, to the old address")
        self.expect_equal([d.local for d in received if d.meaning == "OP_GET_CONFIG"], [NEW_IP],
                          "final query, to the new address")
        self.expect_device_shown(state)
        self.settled("set-ip")

    def press_set_can(self, device, speed):
        """Marks the device's log, types speed into the CAN edit and presses its row's "Установить"."""
        w = self.w
        device.mark()
        w.type(EDIT_CAN, speed)
        w.wait_for("the typed speed", lambda: w.text(EDIT_CAN) == speed, 3)
        w.click(BUTTON_SET_CAN)

    def set_can_speed(self, device):
        """A new CAN speed typed into its edit and its row's "Установить": the device has it."""
        self.press_set_can(device, NEW_CAN)
        state = self.expect_can_speed_set(device, SLACK_S)
        self.expect_device_shown(state)
        self.settled("set-can-speed")

    def rejected_speed(self, device):
        """An unsupported speed: the window's warning box, nothing sent, and OK closes the box."""
        w = self.w
        self.press_set_can(device, REJECTED_CAN)
        try:
            w.wait_for("the warning box", lambda: w.boxes() != [], 5)
        except ww.WindowError:
            raise StepFailed("no message box after an unsupported speed") from None
        self.expect_equal(w.boxes(), [("Предупреждение", CAN_REJECTED)], "message box")
        self.shoot("rejected-speed")
        w.answer_box()
        w.wait_for("the box to close", lambda: w.boxes() == [], 5)
        time.sleep(1.0)
        self.expect_equal(device.new_traffic("rx"), [], f"{device.node} received after a rejected speed")
        self.expect_equal(device.state()["can"], NEW_CAN, "device's CAN speed after a rejected one")

    def select_moved(self, device):
        """After the address change a search finds the device in settings mode at its new address;
        "Выбрать" on that line asks it alone for its configuration."""
        w = self.w
        self.search()
        line = NEW_IP + SUFFIX_SETTINGS
        lines = w.list_lines()
        self.require(line in lines and device.start_ip + SUFFIX_APP not in lines,
                     f"the moved device is listed at its new address only: {lines}")
        w.select(lines.index(line))
        w.wait_for("the line selected", lambda: w.selection() == lines.index(line), 2)
        device.mark()
        w.click(BUTTON_SELECT)
        self.expect_moved_selected(device, SLACK_S)
        self.settled("select-moved-device")

    def switch_to_app(self, device):
        """"Переключить" in settings mode: "--" everywhere and the device in application mode."""
        w = self.w
        selected_ip = device.state()["ip"]
        device.mark()
        w.click(BUTTON_SWITCH)
        self.wait_shown("the mode word after the switch", DISPLAY_MODE, "Приложение", 6.1 + SLACK_S)
        w.wait_for("the value texts after the switch", lambda: w.texts(VALUE_CONTROLS) == ["--"] * 24, 3)
        self.expect_equal(w.text(DISPLAY_INFO), INFO_APP, "information text")
        self.expect_equal(device.state()["mode"], "app", f"{device.node} mode after the switch")
        self.expect_equal([d.local for d in device.new_traffic("rx") if d.meaning == "OP_TO_APP"], [selected_ip],
                          f"{device.node}: the switch's request, at the selected address")
        self.settled("switch-to-app")

    def close(self, program):
        """Escape closes the window through the cancel command and ends the program."""
        self.w.key(ww.VK_ESCAPE)
        try:
            status = program.wait(10)
        except subprocess.TimeoutExpired:
            raise StepFailed("the program still runs 10 s after Escape") from None
        self.expect_equal(status, 0, "exit status")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="orvel_config.exe")
    parser.add_argument("--probe", required=True, help="window_probe.exe")
    parser.add_argument("--prefix", required=True, help="the Wine prefix (made when missing; held locked)")
    parser.add_argument("--lab-dir", required=True, help="the lab's state folder (lab.sh env: ORVEL_LAB_DIR)")
    parser.add_argument("--out", required=True, help="folder for screenshots and the program's output")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    env, lock = ww.open_desktop_prefix(args.prefix, DESKTOP_SIZE, font_probe=os.environ.get("ORVEL_WINE_FONT_PROBE"))

    devices = lab_devices(args.lab_dir)
    subject = next(d for d in devices if d.description.get("mode") == "app" and d.start_ip.startswith("10.10.2."))
    probe = ww.Probe(["wine", args.probe], env)
    probe.ask("desktop 60000")  # Wine's desktop is up before the program makes its window
    log = open(os.path.join(args.out, "orvel_config.out"), "w")
    program = subprocess.Popen(["wine", args.program], env=env, stdout=log, stderr=subprocess.STDOUT,
                               stdin=subprocess.DEVNULL)
    shots = []

    def shoot(name):
        path = os.path.join(args.out, f"{len(shots) + 1:02d}-{name}.png")
        subprocess.run(["import", "-window", "root", path], env=env, check=False)
        shots.append(path)
        if name == "search" and len(shots) == 2:  # the window alone, as scripts/screenshot_windows.sh takes it
            left, top, width, height = window.rect()
            subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}", "+repage",
                            os.path.join(args.out, "window-after-search.png")], env=env, check=False)

    window = ww.Window(probe)
    tour = Tour(window, devices, shoot)
    steps = [
        ("start", tour.start),
        ("search", tour.search),
        (f"select application-mode {subject.start_ip}", lambda: tour.select_app_device(subject)),
        (f"set IP {NEW_IP} gateway {NEW_GATEWAY}", lambda: tour.set_ip(subject)),
        (f"set CAN speed {NEW_CAN}", lambda: tour.set_can_speed(subject)),
        (f"rejected CAN speed {REJECTED_CAN}", lambda: tour.rejected_speed(subject)),
        (f"search, select {NEW_IP} in settings mode", lambda: tour.select_moved(subject)),
        ("switch to application mode", lambda: tour.switch_to_app(subject)),
        ("Escape", lambda: tour.close(program)),
    ]

    started = time.monotonic()
    try:
        results = run_steps(tour, steps, RUN_LIMIT_S, lambda: shoot("failed"))
    finally:
        probe.stop()
        if program.poll() is None:
            program.kill()
        subprocess.run(["wineserver", "-k"], env=env, check=False)
        subprocess.run(["wineserver", "-w"], env=env, check=False, timeout=30)
        lock.close()

    passed = report(results, steps)
    print(f"total {time.monotonic() - started:.1f} s; screenshots in {args.out}")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
