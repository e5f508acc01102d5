#!/usr/bin/env python3
"""Icon 128's .ico: an image of every size Windows asks for between 100 and
200 % scaling and in Explorer, each the pixels of its PNG, and the first
three images byte for byte as the program has always carried them.

    check_icon.py ICON.ico ICON_DIR MAKE_ICO.py
"""
import hashlib
import importlib.util
import struct
import sys

SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# The 16, 32 and 48 px images (DIB and AND mask) as the .ico held them
# before the other sizes came.
FIRST_IMAGES = {
    16: "0c305b1b7754be44b65d12b1bfdb2fb0aa0601fd94fdc58996bf657f8d94938a",
    32: "f9fb059c900078668958d81f399e347b4144a5ac0afc34f10cf6f98e34eb9cc2",
    48: "4cc5cf89b42c7157feccaccf5cece78d22ce5ee9946aa62f7e3661295e6409bf",
}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def dib_rows(size, blob):
    """The DIB's pixels as RGBA rows, top first, and whether its AND mask
    marks exactly the transparent ones."""
    header = struct.unpack("<IiiHHIIiiII", blob[:40])
    if not check(header[:5] == (40, size, 2 * size, 1, 32), f"{size} px: not a 32-bit DIB of {size} x {size}"):
        return None, False
    pixels = blob[40:40 + 4 * size * size]
    rows = []
    for y in reversed(range(size)):  # bottom-up
        line = pixels[4 * size * y:4 * size * (y + 1)]
        rows.append(b"".join(bytes((line[i + 2], line[i + 1], line[i], line[i + 3])) for i in range(0, len(line), 4)))
    mask_stride = ((size + 31) // 32) * 4
    mask = blob[40 + 4 * size * size:]
    mask_ok = len(mask) == mask_stride * size
    for y in range(size if mask_ok else 0):
        bits = mask[mask_stride * (size - 1 - y):]
        for x in range(size):
            transparent = rows[y][4 * x + 3] == 0
            mask_ok &= bool(bits[x // 8] & (0x80 >> (x % 8))) == transparent
    return rows, mask_ok


def main():
    ico_path, icon_dir, make_ico_path = sys.argv[1:4]
    spec = importlib.util.spec_from_file_location("make_ico", make_ico_path)
    make_ico = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(make_ico)  # its PNG reader: the sources' pixels

    with open(ico_path, "rb") as f:
        data = f.read()
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    check((reserved, kind) == (0, 1), "not an icon file")
    entries = [struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i]) for i in range(count)]
    sizes = [width or 256 for width, *_ in entries]
    check(sorted(sizes) == SIZES, f"sizes {sorted(sizes)}, not {SIZES}")
    for (width, height, colours, _, planes, bits, length, offset), size in zip(entries, sizes):
        check((height or 256) == size and colours == 0 and planes == 1 and bits == 32,
              f"{size} px: directory entry {width} x {height}, {planes} planes, {bits} bits")
        blob = data[offset:offset + length]
        if not check(len(blob) == length, f"{size} px: image past the end of the file"):
            continue
        _, _, source_rows, source = make_ico.read_png(f"{icon_dir}/orvel_config_{size}.png")
        if size >= 256:
            # Kept PNG-compressed, as Windows keeps its largest size.
            check(blob.startswith(PNG_SIGNATURE) and blob == source, f"{size} px: not the PNG file itself")
            continue
        rows, mask_ok = dib_rows(size, blob)
        check(rows == source_rows, f"{size} px: pixels differ from orvel_config_{size}.png")
        check(mask_ok, f"{size} px: the AND mask does not mark the transparent pixels")
        if size in FIRST_IMAGES:
            check(hashlib.sha256(blob).hexdigest() == FIRST_IMAGES[size], f"{size} px: not the image it always was")

    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        return 1
    print(f"icon: {', '.join(str(s) for s in sorted(sizes))} px; 256 as PNG; 16, 32, 48 as they were")
    return 0


if __name__ == "__main__":
    sys.exit(main())
