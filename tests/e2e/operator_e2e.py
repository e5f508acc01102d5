# SPDX-License-Identifier: MIT
"""End-to-end run of orvel_config against the lab's simulated devices, driven like an operator.

One program run walks through the scenarios in order, each building on the state the previous
one left (the device selected, then set, then switched). Every step checks what the window shows
(through AT-SPI), what the devices did (their state dumps and traffic logs), and saves a
screenshot. A failing step ends the run: the later ones would only report its consequences.

Run inside the lab's host namespace under dbus-run-session (tests/e2e/run_e2e.sh does).
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import operator_tour as ot  # noqa: E402
import orvel_window as ow  # noqa: E402
from lab_devices import lab_devices  # noqa: E402
from operator_tour import (CAPTION, HOST_ADDRESSES, INFO_APP, INFO_START, NEW_CAN, NEW_GATEWAY,  # noqa: E402
                           NEW_IP, NEW_MASK, SUFFIX_APP, SUFFIX_SETTINGS, StepFailed, mac_display)

TAB_ORDER = (2, 1001, 1002, 3, 4, 5, 1006, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 6, 1017, 1018, 1019, 1020,
             7, 1021, 1022, 1023, 1024, 8, 1026, 9, 10)
# What the operator sets on the application-mode device of the second subnet, besides the shared values.
NEW_MAC = ("0a", "1b", "2c", "3d", "4e", "5f")

RUN_LIMIT_S = 180

# Slack over a command's own duration for the answer, its hand-over and the next refresh tick.
SLACK_S = 4.0


class Tour(ot.TourChecks):
    def __init__(self, window, devices, out_dir):
        super().__init__(window, devices, ow.WindowError)
        self.out_dir = out_dir
        self.shots = 0

    def shot(self, name):
        self.shots += 1
        path = os.path.join(self.out_dir, f"{self.shots:02d}-{name}.png")
        self.w.screenshot(path)
        return path

    def tab_to(self, target, limit=len(TAB_ORDER)):
        """Presses Tab until `target` has the focus, checking each stop against the tab order."""
        for _ in range(limit):
            here = self.w.focused()
            if here == target:
                return
            self.require(here in TAB_ORDER, f"focus on {here}, not a tab stop")
            following = TAB_ORDER[(TAB_ORDER.index(here) + 1) % len(TAB_ORDER)]
            self.w.key("Tab")
            self.w.wait_for(f"Tab from {here} to {following}", lambda: self.w.focused() == following, 2)
        self.require(self.w.focused() == target, f"Tab never reached {target}")

    def settled(self, name, state=None):
        """End of a step: the device of `state` shown, the progress bar back at 0, a screenshot."""
        if state is not None:
            self.expect_device_shown(state)
        self.expect_equal(self.w.progress(), 0.0, "progress bar after the command")
        self.shot(name)

    def listed(self):
        return sorted(ip + (SUFFIX_SETTINGS if d.state()["mode"] == "settings" else SUFFIX_APP)
                      for ip, d in ((d.state()["ip"], d) for d in self.devices.values()))

    # ---- the scenarios, in order ----

    def start(self):
        """The window opens with the focus on "Завершение работы", empty fields, then the first texts."""
        w = self.w
        w.attach(CAPTION)
        w.focus_window()
        self.wait_shown("mode word after the first tick", ot.DISPLAY_MODE, "Отключен", 5)
        self.expect_equal(w.focused(), ot.BUTTON_CLOSE, "first keyboard focus")
        self.expect_equal(w.text(ot.DISPLAY_INFO), INFO_START, "first information text")
        self.expect_equal(w.texts(ot.VALUE_CONTROLS), [""] * 24, "value texts before any device")
        self.expect_equal(w.text(ot.DISPLAY_DEBUG), "", "address display before a search")
        self.expect_equal(w.list_lines(), [], "device list before a search")
        self.shot("start")

    def tab_order(self):
        """Tab walks every tab stop in template order and wraps around to the first."""
        w = self.w
        visited = []
        for _ in TAB_ORDER:
            before = w.focused()
            w.key("Tab")
            try:
                w.wait_for("focus to move", lambda: w.focused() != before, 2)
            except ow.WindowError:
                pass
            visited.append(w.focused())
        self.require(visited == list(TAB_ORDER[1:]) + [TAB_ORDER[0]], f"Tab visited {visited}")

    def run_search(self, press):
        """Presses "Поиск устройств" with `press`; checks the list, the address display and that every
        device got both broadcasts and answered in its mode. Returns the list's lines."""
        w = self.w
        self.mark_all()
        press()
        expected = self.listed()
        try:
            w.wait_for("device list after the search", lambda: w.list_lines() == expected, 1.0 + SLACK_S)
        except ow.WindowError:
            raise StepFailed(f"device list {w.list_lines()}, want {expected}") from None
        self.expect_equal(w.text(ot.DISPLAY_DEBUG), "Обнаружено 2 сети:\n" + "".join(a + "\n" for a in HOST_ADDRESSES),
                          "address display")
        for device in self.devices.values():
            self.expect_traffic(device, [("OP_GET_CONFIG", 1), ("MSG_APP_DISCOVER", 1)])
            self.expect(all(d.local.endswith(".255") for d in device.new_traffic("rx")),
                        f"{device.node}: the search's requests came by broadcast")
            ip = device.state()["ip"]
            answer = (f"configuration reply of {ip}", 50027) if device.state()["mode"] == "settings" else \
                (f"announcement of {ip}", 50025)
            self.expect_equal([(d.meaning, d.peer_port) for d in device.new_traffic("tx")], [answer],
                              f"{device.node}'s answer to the search")
        return expected

    def search(self):
        """Shift+Tab from the first tab stop reaches "Поиск устройств"; Space on it lists every device of
        both subnets with its mode suffix, and the window shows the configuration of a settings-mode
        device that answered."""
        w = self.w
        self.require(w.focused() == ot.BUTTON_CLOSE, f"focus on {w.focused()} before the search, not on the first stop")
        w.key("shift+Tab")
        w.wait_for("Shift+Tab from the first stop to the last", lambda: w.focused() == ot.BUTTON_SEARCH, 2)
        self.run_search(lambda: w.key("space"))
        w.wait_for("the refresh tick", lambda: w.text(ot.DISPLAY_IP) != "", 2)
        shown = [d for d in self.devices.values() if d.state()["ip"] == w.text(ot.DISPLAY_IP)]
        self.require(len(shown) == 1 and shown[0].state()["mode"] == "settings",
                     f"after a search the window shows {w.text(ot.DISPLAY_IP)!r}, no settings-mode device's address")
        self.expect_device_shown(shown[0].state(), mode=None)
        self.expect(w.text(ot.DISPLAY_MODE) in ("Настройка", "Приложение"), "mode display after a search")
        self.settled("search")

    def select_app_device(self, device):
        """Clicking an application-mode line and Return on "Выбрать" brings the device to settings mode."""
        w = self.w
        line = device.start_ip + SUFFIX_APP
        self.require(device.state()["mode"] == "app", f"{device.node} is not in application mode to start with")
        w.click_at(w.list_item(line))
        w.wait_for("the clicked line selected", lambda: w.selected_lines() == [line], 2)
        self.expect_equal(w.focused(), ot.LIST, "focus after clicking a line")
        self.tab_to(ot.BUTTON_SELECT, limit=3)
        device.mark()
        w.key("Return")
        self.wait_shown("the device's address after the selection", ot.DISPLAY_IP, device.start_ip, 6.1 + SLACK_S)
        state = device.state()
        self.expect_equal(state["mode"], "settings", f"{device.node} mode after the selection")
        self.expect_device_shown(state)
        received = self.expect_traffic(device, [("MSG_APP_TO_SETTINGS", 1), ("OP_PRESENCE", 12), ("OP_GET_CONFIG", 1)])
        self.expect(received and received[0] == "MSG_APP_TO_SETTINGS" and received[-1] == "OP_GET_CONFIG",
                    f"{device.node}: the selection's order of requests: {received}")
        self.expect(line in w.list_lines(), "the device's line keeps the mode it was found in")
        self.settled("select-app-device")

    def set_can_speed(self, device):
        """A new CAN speed typed into its edit, Tab to its "Установить", Space: the device has it."""
        w = self.w
        device.mark()
        w.replace_text(ot.EDIT_CAN, NEW_CAN)
        self.tab_to(ot.BUTTON_SET_CAN, limit=1)
        w.key("space")
        state = self.expect_can_speed_set(device, SLACK_S)
        self.settled("set-can-speed", state)

    def set_mac(self, device):
        """Six MAC pairs typed along the tab order, a click on the row's "Установить": the device has it."""
        w = self.w
        device.mark()
        w.replace_text(ot.EDIT_MAC[0], NEW_MAC[0])
        for cid, pair in zip(ot.EDIT_MAC[1:], NEW_MAC[1:]):
            self.tab_to(cid, limit=4)
            w.type(pair)  # a Tab into an edit box selects its text
        self.expect_equal(w.texts(ot.EDIT_MAC), list(NEW_MAC), "MAC edits as typed")
        w.click(ot.BUTTON_SET_MAC)
        mac = ":".join(NEW_MAC)
        self.wait_shown("the new MAC address", ot.DISPLAY_MAC, mac_display(mac), 9.1 + SLACK_S)
        state = device.state()
        self.expect_equal(state["mac"], mac, "device's MAC address")
        self.expect_traffic(device, [(f"OP_SET_MAC {mac}", 1), ("OP_COMMIT", 2), ("OP_GET_CONFIG", 1)])
        self.settled("set-mac", state)

    def set_ip(self, device):
        """A new address and gateway typed along the tab order, Space on the gateway row's button:
        the device moves, the old address goes silent, and the window shows the new one."""
        w = self.w
        old_ip = device.state()["ip"]
        device.mark()
        w.click(ot.EDIT_IP[0])
        w.key("ctrl+a")
        for row, address in ((ot.EDIT_IP, NEW_IP), (ot.EDIT_MASK, NEW_MASK), (ot.EDIT_GATEWAY, NEW_GATEWAY)):
            for cid, octet in zip(row, address.split(".")):
                self.tab_to(cid, limit=2)
                w.type(octet)
        self.expect_equal(w.texts(ot.EDIT_IP + ot.EDIT_MASK + ot.EDIT_GATEWAY),
                          NEW_IP.split(".") + NEW_MASK.split(".") + NEW_GATEWAY.split("."), "address edits as typed")
        self.tab_to(ot.BUTTON_SET_GATEWAY, limit=1)
        w.key("space")
        self.wait_shown("the new IP address", ot.DISPLAY_IP, NEW_IP, 9.1 + SLACK_S)
        state = device.state()
        self.expect_equal((state["ip"], state["mask"], state["gw"]), (NEW_IP, NEW_MASK, NEW_GATEWAY),
                          "device's address, mask and gateway")
        self.expect_equal(device.addresses(), [NEW_IP], f"addresses on {device.node}'s interface")
        received = device.new_traffic("rx")
        sets = [d for d in received if d.meaning.startswith("OP_SET_NET")]
        self.expect_equal([(d.local, d.meaning) for d in sets],
                          [(old_ip, f"OP_SET_NET ip={NEW_IP} mask={NEW_MASK} gw={NEW_GATEWAY}")],
                          "network request, to the old address")
        # The first commit moves the device, so the second, also sent to the old address, meets nobody.
        self.expect_equal([d.local for d in received if d.meaning == "OP_COMMIT"], [old_ip],
                          "commits received at the old address")
        self.expect_equal([d.local for d in received if d.meaning == "OP_GET_CONFIG"], [NEW_IP],
                          "final query, to the new address")
        self.settled("set-ip", state)

    def switch_to_app(self, device):
        """A click on "Переключить" in settings mode: "--" everywhere and the device in application mode."""
        w = self.w
        selected_ip = device.state()["ip"]
        device.mark()
        w.click(ot.BUTTON_SWITCH)
        self.wait_shown("the mode word after the switch", ot.DISPLAY_MODE, "Приложение", 6.1 + SLACK_S)
        w.wait_for("the value texts after the switch", lambda: w.texts(ot.VALUE_CONTROLS) == ["--"] * 24, 2)
        self.expect_equal(w.text(ot.DISPLAY_INFO), INFO_APP, "information text")
        self.expect_equal(device.state()["mode"], "app", f"{device.node} mode after the switch")
        self.expect_equal([d.local for d in device.new_traffic("rx") if d.meaning == "OP_TO_APP"], [selected_ip],
                          f"{device.node}: the switch's request, at the selected address")
        self.settled("switch-to-app")

    def search_and_select_moved(self, device):
        """A search by mouse finds the moved device, now in settings mode, at its new address; the arrow
        keys pick its line, Space on "Выбрать" asks it alone for its configuration, which then shows."""
        w = self.w
        lines = self.run_search(lambda: w.click(ot.BUTTON_SEARCH))
        line = NEW_IP + SUFFIX_SETTINGS
        self.require(line in lines and device.start_ip + SUFFIX_APP not in lines,
                     f"the moved device is listed at its new address only: {lines}")
        self.tab_to(ot.LIST, limit=2)
        w.key("Home", *["Down"] * lines.index(line))
        w.wait_for("the line chosen with the arrow keys", lambda: w.selected_lines() == [line], 2)
        self.tab_to(ot.BUTTON_SELECT, limit=3)
        device.mark()
        w.key("space")
        self.expect_moved_selected(device, SLACK_S)
        self.settled("select-moved-device")

    def final_search(self, device):
        """After the switch a search lists the device in application mode at its new address."""
        w = self.w
        lines = self.run_search(lambda: w.click(ot.BUTTON_SEARCH))
        self.expect(NEW_IP + SUFFIX_APP in lines, f"{device.node} listed in application mode at {NEW_IP}: {lines}")
        self.settled("final-search")

    def select_settings_device(self, device):
        """A click on a settings-mode line and Return on "Выбрать": the device's configuration shows."""
        w = self.w
        line = device.start_ip + SUFFIX_SETTINGS
        w.click_at(w.list_item(line))
        w.wait_for("the clicked line selected", lambda: w.selected_lines() == [line], 2)
        self.tab_to(ot.BUTTON_SELECT, limit=3)
        w.key("Return")
        self.wait_shown("the device's address after the selection", ot.DISPLAY_IP, device.start_ip, 1.0 + SLACK_S)
        self.expect_device_shown(device.state())
        self.settled("select-settings-device")

    def search_with_a_network_down(self, down_address):
        """A search while one of the workstation's networks is down: its broadcasts fail, each failure
        writes a log line, and the other networks' devices are listed all the same."""
        w = self.w
        w.click(ot.BUTTON_SEARCH)
        up = [d for d in self.devices.values() if d.state()["mode"] == "settings"]
        try:
            w.wait_for("settings-mode devices listed", lambda: all(
                d.state()["ip"] + SUFFIX_SETTINGS in w.list_lines() for d in up), 1.0 + SLACK_S)
        except ow.WindowError:
            raise StepFailed(f"device list {w.list_lines()}") from None
        self.expect(down_address + "\n" in w.text(ot.DISPLAY_DEBUG),
                    f"the down network's address {down_address} in the address display: {w.text(ot.DISPLAY_DEBUG)!r}")
        self.settled("search-network-down")

    def close(self):
        """A click on "Завершение работы" ends the program."""
        self.w.click(ot.BUTTON_CLOSE)
        try:
            status = self.w.process.wait(5)
        except Exception:
            raise StepFailed("the program still runs 5 s after 'Завершение работы'") from None
        self.expect_equal(status, 0, "exit status")
        with open(self.w.log.name) as log:
            self.expect("CreateProcess failed" not in log.read(), "the ARP command could not be started")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the orvel_config binary")
    parser.add_argument("--lab-dir", required=True, help="the lab's state folder (lab.sh env: ORVEL_LAB_DIR)")
    parser.add_argument("--out", required=True, help="folder for screenshots and the program's output")
    parser.add_argument("--tour", choices=("full", "demo", "readerless-stdout"), default="full",
                        help="demo: the short tour of scripts/demo.sh (search, select, a setting, a switch); "
                             "readerless-stdout: standard output a pipe whose reader has gone, a search with "
                             "the network of --down-address down, a setting of a first-subnet device")
    parser.add_argument("--down-address", default="10.99.0.1",
                        help="the address of the host's network that is down (readerless-stdout tour)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    devices = lab_devices(args.lab_dir)
    subject = next(d for d in devices if d.description.get("mode") == "app" and d.start_ip.startswith("10.10.2."))
    display = ow.VirtualDisplay()
    readerless = args.tour == "readerless-stdout"
    try:
        window = ow.Window(display.name, args.program,
                           os.path.join(args.out, "orvel_config-readerless.err" if readerless else "orvel_config.out"),
                           readerless_stdout=readerless)
    except BaseException:
        display.stop()  # the program could not be started: its display must not outlive the run
        raise
    tour = Tour(window, devices, args.out)
    if readerless:
        # Its settings-mode device of the first subnet, which the full tour leaves alone.
        subject = next(d for d in devices if d.description.get("mode") == "settings" and d.start_ip.startswith("10.10.1."))
    steps = [
        ("start", tour.start),
        ("tab order", tour.tab_order),
        ("search", tour.search),
        (f"select application-mode {subject.start_ip}", lambda: tour.select_app_device(subject)),
        (f"set CAN speed {NEW_CAN}", lambda: tour.set_can_speed(subject)),
        (f"set MAC {':'.join(NEW_MAC)}", lambda: tour.set_mac(subject)),
        (f"set IP {NEW_IP} gateway {NEW_GATEWAY}", lambda: tour.set_ip(subject)),
        (f"search, select {NEW_IP} in settings mode", lambda: tour.search_and_select_moved(subject)),
        ("switch to application mode", lambda: tour.switch_to_app(subject)),
        ("search once more", lambda: tour.final_search(subject)),
        ("close", tour.close),
    ]
    if readerless:
        steps = [
            ("start", tour.start),
            (f"search with {args.down_address} down", lambda: tour.search_with_a_network_down(args.down_address)),
            (f"select settings-mode {subject.start_ip}", lambda: tour.select_settings_device(subject)),
            (f"set CAN speed {NEW_CAN}", lambda: tour.set_can_speed(subject)),
            ("close", tour.close),
        ]
    if args.tour == "demo":
        demo = {"start", "search", f"select application-mode {subject.start_ip}", f"set CAN speed {NEW_CAN}",
                "switch to application mode", "close"}
        steps = [step for step in steps if step[0] in demo]
    started = time.monotonic()
    try:
        results = ot.run_steps(tour, steps, RUN_LIMIT_S, lambda: tour.shot("failed"))
    finally:
        status = window.stop()
        display.stop()

    passed = ot.report(results, steps)
    print(f"total {time.monotonic() - started:.1f} s; program exit status {status}; screenshots in {args.out}")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
