#!/usr/bin/env python3
"""Writes the icon files under icons/ from the ball of ball.py.

    python3 tools/configgen/make_icons.py [icons-dir]

The output is committed; run this again only when the picture changes. It needs
nothing beyond python3: PNG, ICO and ICNS are written here byte by byte, so the
files come out the same on every machine."""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ball import draw_ball  # noqa: E402


def png(size, rgba):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    stride = size * 4
    raw = b"".join(b"\x00" + rgba[y * stride:(y + 1) * stride] for y in range(size))
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico_bitmap(size, rgba):
    """A 32-bit DIB as an icon image: BGRA rows bottom up, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(size)):
        row = bytearray()
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4:(y * size + x) * 4 + 4]
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    mask_stride = ((size + 31) // 32) * 4
    mask = []
    for y in reversed(range(size)):
        bits = bytearray(mask_stride)
        for x in range(size):
            if rgba[(y * size + x) * 4 + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask.append(bytes(bits))
    return header + b"".join(rows) + b"".join(mask)


def ico(images):
    """images: list of (size, data). Sizes of 256 are stored as PNG, the rest as DIBs."""
    count = len(images)
    offset = 6 + 16 * count
    directory = b""
    blobs = b""
    for size, data in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data),
                                 offset + len(blobs))
        blobs += data
    return struct.pack("<HHH", 0, 1, count) + directory + blobs


def icns(entries):
    """entries: list of (four-character type, PNG bytes)."""
    body = b"".join(kind + struct.pack(">I", len(data) + 8) + data for kind, data in entries)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "icons")
    os.makedirs(out, exist_ok=True)
    pixels = {s: draw_ball(s) for s in (16, 24, 32, 48, 64, 128, 256)}
    pngs = {s: png(s, p) for s, p in pixels.items()}

    files = {
        "32x32.png": pngs[32],
        "128x128.png": pngs[128],
        "128x128@2x.png": pngs[256],
        "icon.icns": icns([(b"icp4", pngs[16]), (b"icp5", pngs[32]), (b"ic11", pngs[32]),
                           (b"ic12", pngs[64]), (b"ic07", pngs[128]), (b"ic08", pngs[256]),
                           (b"ic13", pngs[256])]),
        # The executable's icon group: 32, 16, 24, 48, 64 and 256, in this order.
        "icon.ico": ico([(s, pngs[s] if s == 256 else ico_bitmap(s, pixels[s]))
                         for s in (32, 16, 24, 48, 64, 256)]),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
