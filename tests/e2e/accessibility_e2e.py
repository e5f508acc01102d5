# SPDX-License-Identifier: MIT
"""The shipped orvel_config as a screen reader sees it, through AT-SPI.

Every control that takes the keyboard focus has a name of its own (none empty, no two alike),
every label that names a control is related to it both ways (label-for, labelled-by), and a
display is named after its label while its value stays readable (its description). Visible
texts stay as they are (the window tests compare them). Run under dbus-run-session in a private
network namespace (run_accessibility.sh).
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import operator_tour as ot  # noqa: E402
import orvel_window as ow  # noqa: E402
from gi.repository import Atspi  # noqa: E402
from operator_tour import CAPTION  # noqa: E402

# label text -> the control it names
LABELS = {
    "Список устройств:": ot.LIST,
    "Режим работы:": ot.DISPLAY_MODE,
    "MAC адрес:": ot.DISPLAY_MAC,
    "MAC адрес для установки:": ot.EDIT_MAC[0],
    "IP адрес:": ot.DISPLAY_IP,
    "IP адрес для установки:": ot.EDIT_IP[0],
    "Маска подсети:": ot.DISPLAY_MASK,
    "Маска подсети для установки:": ot.EDIT_MASK[0],
    "IP адрес шлюза:": ot.DISPLAY_GATEWAY,
    "IP адрес шлюза для установки:": ot.EDIT_GATEWAY[0],
    "Скорость шины CAN:": ot.DISPLAY_CAN,
    "Скорость шины CAN для установки:": ot.EDIT_CAN,
    "ИНФО:": ot.DISPLAY_INFO,
}
FOCUSABLE_COUNT = 29  # the tab stops


def place(accessible):
    box = accessible.get_extents(Atspi.CoordType.SCREEN)
    return box.x, box.y, box.width, box.height


def targets(accessible, relation_type):
    found = []
    for relation in accessible.get_relation_set():
        if relation.get_relation_type() == relation_type:
            found += [place(relation.get_target(i)) for i in range(relation.get_n_targets())]
    return found


def check(window):
    problems = []
    dialog = window.dialog
    children = [dialog.get_child_at_index(i) for i in range(dialog.get_child_count())]

    focusable = [c for c in children if c.get_state_set().contains(Atspi.StateType.FOCUSABLE)]
    names = [c.get_name() for c in focusable]
    if len(focusable) != FOCUSABLE_COUNT:
        problems.append(f"{len(focusable)} focusable controls, want {FOCUSABLE_COUNT}")
    for child, name in zip(focusable, names):
        if not name.strip():
            problems.append(f"a {child.get_role_name()} at {place(child)} has no name")
    for name in sorted(set(n for n in names if names.count(n) > 1)):
        problems.append(f"{names.count(name)} focusable controls are named {name!r}")
    focusable_places = {place(c) for c in focusable}
    for cid, (role, _, _) in ow.CONTROLS.items():
        if role not in ("label", "progress bar") and place(window.controls[cid]) not in focusable_places:
            problems.append(f"control {cid} does not take the focus")
    if not window.controls[ot.PROGRESS].get_name().strip():
        problems.append("the progress bar has no name")

    labels = {c.get_name(): c for c in children if c.get_role_name() == "label" and c.get_name() in LABELS}
    for text, cid in LABELS.items():
        label = labels.get(text)
        if label is None:
            problems.append(f"no label {text!r}")
            continue
        control = window.controls[cid]
        if targets(label, Atspi.RelationType.LABEL_FOR) != [place(control)]:
            problems.append(f"label {text!r} is not the label of control {cid}")
        # Qt's list reports no relations of its own; its label's label-for is all there is.
        if cid != ot.LIST and place(label) not in targets(control, Atspi.RelationType.LABELLED_BY):
            problems.append(f"control {cid} is not labelled by {text!r}")
        if cid in (ot.DISPLAY_MAC, ot.DISPLAY_MODE, ot.DISPLAY_IP, ot.DISPLAY_MASK, ot.DISPLAY_GATEWAY, ot.DISPLAY_CAN,
                   ot.DISPLAY_INFO) and control.get_name() != text.rstrip(":"):
            problems.append(f"display {cid} is named {control.get_name()!r}, not after its label {text!r}")

    # A display's value stays readable beside its name.
    if window.text(ot.DISPLAY_MODE) != "Отключен":
        problems.append(f"the mode display tells {window.text(ot.DISPLAY_MODE)!r}, not its value 'Отключен'")
    return problems, focusable


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the orvel_config binary")
    parser.add_argument("--out", required=True, help="folder for the program's output and the report")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    # The display goes however the window fails, even when the program can't be started.
    with ow.VirtualDisplay() as display:
        window = ow.Window(display.name, args.program, os.path.join(args.out, "orvel_config.out"))
        try:
            window.attach(CAPTION)
            window.wait_for("the first refresh tick", lambda: window.text(ot.DISPLAY_MODE) == "Отключен", 5)
            problems, focusable = check(window)
            with open(os.path.join(args.out, "names.txt"), "w") as report:
                for child in focusable:
                    report.write(f"{child.get_role_name()}\t{child.get_name()}\n")
        finally:
            window.stop()
    for problem in problems:
        print("FAIL  " + problem)
    print(f"{'PASS' if not problems else 'FAIL'}: {len(focusable)} focusable controls; names in {args.out}/names.txt")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
