# SPDX-License-Identifier: MIT
"""The Windows window as docs/ shows it: orvel_config.exe under Wine in a prefix of one face and
scaling, after a search that lists more devices than the list has lines, scrolled to a device
further down that is selected with "Выбрать". Writes the window alone as a PNG. Run inside the
lab's host namespace with a display (scripts/screenshot_windows.sh does).
"""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import win_window as ww  # noqa: E402
from operator_tour import BUTTON_SEARCH, BUTTON_SELECT, CAPTION, DISPLAY_IP, DISPLAY_MODE  # noqa: E402

DESKTOP_SIZE = "1900x1000"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="orvel_config.exe")
    parser.add_argument("--probe", required=True, help="window_probe.exe")
    parser.add_argument("--font-probe", required=True, help="dialog_font_probe.exe")
    parser.add_argument("--prefix", required=True, help="the Wine prefix of this face and scaling")
    parser.add_argument("--face", default="tahoma", choices=("tahoma", "fallback"))
    parser.add_argument("--dpi", type=int, default=96)
    parser.add_argument("--devices", type=int, required=True, help="how many devices the lab has")
    parser.add_argument("--out", required=True, help="the PNG to write")
    args = parser.parse_args()

    env, lock = ww.open_desktop_prefix(args.prefix, DESKTOP_SIZE, args.face, args.dpi, args.font_probe)
    probe = ww.Probe(["wine", args.probe], env)
    program = None
    try:
        probe.ask("desktop 60000")
        program = subprocess.Popen(["wine", args.program], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        window = ww.Window(probe)
        window.attach(CAPTION)
        window.wait_for("the first tick", lambda: window.text(DISPLAY_MODE) == "Отключен", 10)
        window.click(BUTTON_SEARCH)
        window.wait_for("every device listed", lambda: len(window.list_lines()) >= args.devices, 30)
        lines = window.list_lines()
        # A settings-mode device near the end: the list scrolls to it.
        index = max(i for i, line in enumerate(lines) if line.endswith("Настройка "))
        window.select(index)
        window.wait_for("the line selected", lambda: window.selection() == index, 5)
        window.click(BUTTON_SELECT)
        address = lines[index][:-12]
        window.wait_for("the device's settings", lambda: window.text(DISPLAY_IP) == address, 20)
        window.wait_for("the command's end", lambda: window.progress() == 0, 10)
        left, top, width, height = window.rect()
        subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}", "+repage", args.out],
                       env=env, check=True, timeout=60)
        print(f"{args.out}: {width}x{height} px at {args.dpi} dpi, {len(lines)} lines, {lines[index]!r} selected")
    finally:
        probe.stop()
        if program is not None and program.poll() is None:
            program.kill()
        subprocess.run(["wineserver", "-k"], env=env, check=False)
        subprocess.run(["wineserver", "-w"], env=env, check=False, timeout=30)
        lock.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
