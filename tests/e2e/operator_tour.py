# SPDX-License-Identifier: MIT
"""What the Linux and the Windows operator tours share: the window's control ids and texts, the
checks a step collects, and the run of the steps in order until one fails.

A tour's window object needs text(cid), texts(cids), progress(); its devices are lab_devices'.
"""

import signal
import time
import traceback

# The template's control ids.
DISPLAY_MAC, DISPLAY_MODE, DISPLAY_IP, DISPLAY_MASK, DISPLAY_GATEWAY, DISPLAY_CAN = 1003, 1004, 1005, 1007, 1008, 1025
DISPLAY_INFO, DISPLAY_DEBUG, EDIT_CAN, LIST, PROGRESS = 1028, 1029, 1026, 1001, 1027
BUTTON_CLOSE, BUTTON_SET_MAC, BUTTON_SELECT, BUTTON_SWITCH = 2, 3, 4, 5
BUTTON_SET_IP, BUTTON_SET_MASK, BUTTON_SET_GATEWAY, BUTTON_SET_CAN, BUTTON_SEARCH = 6, 7, 8, 9, 10
EDIT_MAC = (1002, 1006, 1009, 1010, 1011, 1012)
EDIT_IP = (1013, 1014, 1015, 1016)
EDIT_MASK = (1017, 1018, 1019, 1020)
EDIT_GATEWAY = (1021, 1022, 1023, 1024)
# The 24 texts that describe a device: five displays and nineteen edit boxes.
VALUE_CONTROLS = (DISPLAY_MAC, DISPLAY_IP, DISPLAY_MASK, DISPLAY_GATEWAY, DISPLAY_CAN, EDIT_CAN) + EDIT_MAC + \
    EDIT_IP + EDIT_MASK + EDIT_GATEWAY

CAPTION = "Orvel конфигуратор"
SUFFIX_APP, SUFFIX_SETTINGS = "  Приложение", "  Настройка "
INFO_START = ("Выполните поиск устройств нажав на кнопку 'Поиск устройств'. \nДалее выберете устройство и "
              "подключитесь к нему нажав кнопку 'Выбрать'")
INFO_SETTINGS = ("В режиме настройки вы можете просмотреть и изменить все отображаемые параметры устройства. Для "
                 "этого выполните редактирование и нажмите кнопку 'Установить' соответствующего элемента.\nДля "
                 "перехода в операционный режим нажмите кнопку 'Переключить'")
INFO_APP = ("В режиме приложения параметры недоступны для просмотра и редактирования. Для перехода в режим "
            "настройки нажмите кнопку 'Переключить'")
HOST_ADDRESSES = ("10.10.1.1", "10.10.2.1")  # the lab's host namespace: eth1, eth2
CAN_CODES = {"1000": 26, "800": 27, "500": 28, "250": 29, "100": 30}

# What the operator sets on the application-mode device of the second subnet.
NEW_CAN = "800"
NEW_IP, NEW_MASK, NEW_GATEWAY = "10.10.2.40", "255.255.255.0", "10.10.2.254"


class StepFailed(Exception):
    pass


def mac_display(mac):
    return " : ".join("%2x" % int(pair, 16) for pair in mac.split(":"))


def mac_edits(mac):
    return ["%2x" % int(pair, 16) for pair in mac.split(":")]


class TourChecks:
    """The problems one step finds; a require() ends the step. window_error is what the window
    object raises when a wait runs out."""

    def __init__(self, window, devices, window_error):
        self.w = window
        self.devices = {d.start_ip: d for d in devices}
        self.window_error = window_error
        self.problems = []

    def expect(self, ok, what):
        if not ok:
            self.problems.append(what)

    def expect_equal(self, got, want, what):
        self.expect(got == want, f"{what}: got {got!r}, want {want!r}")

    def require(self, ok, what):
        if not ok:
            raise StepFailed(what)

    def wait_shown(self, what, cid, text, timeout):
        try:
            self.w.wait_for(what, lambda: self.w.text(cid) == text, timeout)
        except self.window_error as error:
            raise StepFailed(f"{error}; control {cid} shows {self.w.text(cid)!r}") from None

    def expect_device_shown(self, state, mode="Настройка"):
        """The window shows the configuration of a settings-mode device with this state dump. After a
        search the mode word is that of whichever answer came last, an announcement's "Приложение" too."""
        w = self.w
        if mode is not None:
            self.expect_equal(w.text(DISPLAY_MODE), mode, "mode display")
        self.expect_equal(w.text(DISPLAY_MAC), mac_display(state["mac"]), "MAC display")
        self.expect_equal(w.texts(EDIT_MAC), mac_edits(state["mac"]), "MAC edits")
        for cid, edits, key, name in ((DISPLAY_IP, EDIT_IP, "ip", "IP"), (DISPLAY_MASK, EDIT_MASK, "mask", "mask"),
                                      (DISPLAY_GATEWAY, EDIT_GATEWAY, "gw", "gateway")):
            self.expect_equal(w.text(cid), state[key], f"{name} display")
            self.expect_equal(w.texts(edits), state[key].split("."), f"{name} edits")
        self.expect_equal(w.text(DISPLAY_CAN), state["can"], "CAN speed display")
        self.expect_equal(w.text(EDIT_CAN), state["can"], "CAN speed edit")
        self.expect_equal(w.text(DISPLAY_INFO), INFO_SETTINGS, "information text")

    def expect_moved_selected(self, device, slack_s):
        """After "Выбрать" on the moved device's settings-mode line: a query to it alone at its new
        address, then its configuration shown."""
        w = self.w
        w.wait_for("the selection's query", lambda: device.new_traffic("rx"), 1.0 + slack_s)
        state = device.state()
        try:
            w.wait_for("the device's configuration", lambda: w.text(DISPLAY_MODE) == "Настройка" and
                       w.text(DISPLAY_IP) == state["ip"] and w.text(DISPLAY_CAN) == state["can"], slack_s)
        except self.window_error as error:
            raise StepFailed(str(error)) from None
        self.expect_device_shown(state)
        self.expect_equal([(d.local, d.meaning) for d in device.new_traffic("rx")], [(NEW_IP, "OP_GET_CONFIG")],
                          f"{device.node}: what the selection of a settings-mode line sent")

    def expect_can_speed_set(self, device, slack_s):
        """After the CAN row's "Установить" with NEW_CAN typed: the device has it, asked as the
        command asks, and the window shows it. Returns the device's state."""
        self.wait_shown("the new CAN speed", DISPLAY_CAN, NEW_CAN, 9.1 + slack_s)
        state = device.state()
        self.expect_equal((state["can"], int(state["can_code"])), (NEW_CAN, CAN_CODES[NEW_CAN]), "device's CAN speed")
        self.expect_traffic(device, [(f"OP_SET_CAN_SPEED {CAN_CODES[NEW_CAN]} ({NEW_CAN})", 1), ("OP_COMMIT", 2),
                                     ("OP_PRESENCE", 12), ("OP_GET_CONFIG", 1)])
        return state

    def expect_traffic(self, device, want):
        """Each (meaning, count) of `want` was received that many times since the device's mark."""
        received = [d.meaning for d in device.new_traffic("rx")]
        for meaning, count in want:
            self.expect_equal(received.count(meaning), count, f"{device.node} received {meaning!r}")
        return received

    def mark_all(self):
        for device in self.devices.values():
            device.mark()


def run_steps(tour, steps, limit_s, on_failure):
    """Runs the (name, call) steps in order until one finds a problem, then calls on_failure (a
    screenshot). However a step hangs, the run ends on its own after limit_s, well before ctest's
    time-out, so that the caller's trap still takes the lab down. Returns (name, problems, seconds)."""
    def out_of_time(_signum, _frame):
        raise StepFailed(f"the run took more than {limit_s} s")
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(limit_s)
    results = []
    try:
        for name, run in steps:
            began = time.monotonic()
            tour.problems = []
            try:
                run()
            except (StepFailed, tour.window_error) as error:
                tour.problems.append(str(error))
            except Exception:  # a broken step must still end the run cleanly and say where
                tour.problems.append(traceback.format_exc())
            results.append((name, tour.problems, time.monotonic() - began))
            if tour.problems:
                try:
                    on_failure()
                except Exception:
                    pass
                break
    finally:
        signal.alarm(0)
    return results


def report(results, steps):
    """Prints each step's outcome; True when every step ran and passed."""
    for name, problems, seconds in results:
        print(f"{'PASS' if not problems else 'FAIL'}  {seconds:5.1f} s  {name}")
        for problem in problems:
            print(f"      {problem}")
    for name, _ in steps[len(results):]:
        print(f"SKIP           {name} (after a failure)")
    return len(results) == len(steps) and not any(problems for _, problems, _ in results)
