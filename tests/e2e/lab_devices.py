# SPDX-License-Identifier: MIT
"""The simulated devices of a running scripts/lab.sh lab: their descriptions, state dumps and traffic logs."""

import os
import re
import subprocess

LOG_LINE = re.compile(r'^(\S+) (rx|tx) peer=(\S+):(\d+) local=(\S+):(\d+) len=(\d+) meaning="([^"]*)"')


class Datagram:
    def __init__(self, match):
        self.time, self.direction = match.group(1), match.group(2)
        self.peer, self.peer_port = match.group(3), int(match.group(4))
        self.local, self.local_port = match.group(5), int(match.group(6))
        # "OP_PRESENCE; 10.10.2.32 ignores it in app mode": the request, then the simulator's note.
        self.meaning, _, self.note = match.group(8).partition("; ")

    def __repr__(self):
        return f"{self.direction} {self.peer}:{self.peer_port}->{self.local}:{self.local_port} {self.meaning}"


class LabDevice:
    def __init__(self, lab_dir, node, namespace, description):
        self.lab_dir, self.node, self.namespace = lab_dir, node, namespace
        self.description = dict(item.split("=", 1) for item in description.split(",") if "=" in item)
        self.start_ip = self.description["ip"].split("/")[0]
        self._log_mark = 0

    def state(self):
        """The device's state dump as a dict: mode, ip, mask, gw, mac, can, commits, ..."""
        values = {}
        with open(os.path.join(self.lab_dir, f"{self.node}.state")) as dump:
            for line in dump:
                key, _, value = line.rstrip("\n").partition("=")
                if key.startswith("device0."):
                    values[key[len("device0."):]] = value
        return values

    def log(self):
        with open(os.path.join(self.lab_dir, f"{self.node}.log")) as log:
            return [Datagram(m) for m in map(LOG_LINE.match, log) if m]

    def mark(self):
        """Starts a new stretch of the log: new_traffic() returns what comes after this call."""
        self._log_mark = len(self.log())

    def new_traffic(self, direction="rx"):
        return [d for d in self.log()[self._log_mark:] if d.direction == direction]

    def addresses(self):
        """The IPv4 addresses on the device namespace's eth0."""
        out = subprocess.run(["ip", "-n", self.namespace, "-4", "-o", "addr", "show", "dev", "eth0"],
                             capture_output=True, text=True, check=True).stdout
        return re.findall(r"inet (\d+\.\d+\.\d+\.\d+)/", out)


def lab_devices(lab_dir):
    """Every device of the lab, from its `devices` file, in lab order (d1, d2, ...)."""
    devices = []
    with open(os.path.join(lab_dir, "devices")) as listing:
        for line in listing:
            node, namespace, description = line.rstrip("\n").split(" ", 2)
            devices.append(LabDevice(lab_dir, node, namespace, description))
    return devices
