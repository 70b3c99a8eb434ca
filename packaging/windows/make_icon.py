#!/usr/bin/env python3
"""Draws the program's icon (a cyan ball on a transparent ground) and writes
it as an .ico with six 32-bit images: 32, 16, 24, 48, 64 and 256 px.

Usage: make_icon.py OUT.ico
"""
import math
import struct
import sys

SIZES = (32, 16, 24, 48, 64, 256)
INNER, MID, OUTER = (0x22, 0xD3, 0xEE), (0x06, 0xB6, 0xD4), (0x0E, 0x74, 0x90)


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def pixel(size, x, y):
    """BGRA of one pixel: a ball lit from the upper left, edges anti-aliased."""
    c = size / 2.0
    r = size * 0.46
    d = math.hypot(x + 0.5 - c, y + 0.5 - c)
    alpha = max(0.0, min(1.0, r - d + 0.5))
    if alpha == 0.0:
        return (0, 0, 0, 0)
    # Light from 30 % / 30 %, as on the offline page's logo.
    t = min(1.0, math.hypot(x + 0.5 - size * 0.3, y + 0.5 - size * 0.3) / (size * 0.8))
    rgb = lerp(INNER, MID, t / 0.55) if t < 0.55 else lerp(MID, OUTER, (t - 0.55) / 0.45)
    return (rgb[2], rgb[1], rgb[0], round(alpha * 255))


def image(size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(size)):  # bottom-up
        rows.append(b"".join(bytes(pixel(size, x, y)) for x in range(size)))
    mask_row = ((size + 31) // 32) * 4
    return header + b"".join(rows) + bytes(mask_row * size)


def main(out):
    images = [image(s) for s in SIZES]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, img in zip(SIZES, images):
        dim = 0 if size == 256 else size
        data += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(out, "wb") as f:
        f.write(data + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1])
