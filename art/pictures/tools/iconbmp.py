#!/usr/bin/env python3
"""Turn an RGBA PNG icon into a 32-bit BMP with its alpha kept (BITMAPV4HEADER, BI_BITFIELDS), the
form SDL_LoadBMP reads with transparency, so the game can set its window icon without an image
library. Only the Python standard library is used.

usage: iconbmp.py in.png out.bmp
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bmpify import read_png  # noqa: E402


def write_bmp32(path, w, h, rows):
    body = bytearray()
    for y in range(h - 1, -1, -1):
        for (r, g, b, a) in rows[y]:
            body += bytes((b, g, r, a))
    info_size = 108
    offset = 14 + info_size
    header = struct.pack('<2sIHHI', b'BM', offset + len(body), 0, 0, offset)
    # BI_BITFIELDS with red, green, blue and alpha masks; sRGB colour space ('sRGB'), no end points.
    info = struct.pack('<IiiHHIIiiII', info_size, w, h, 1, 32, 3, len(body), 2835, 2835, 0, 0)
    info += struct.pack('<IIIII', 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 0x73524742)
    info += b'\0' * (36 + 12)
    with open(path, 'wb') as f:
        f.write(header + info + body)


if __name__ == '__main__':
    if len(sys.argv) != 3:
        raise SystemExit('usage: iconbmp.py in.png out.bmp')
    width, height, pixels = read_png(sys.argv[1])
    write_bmp32(sys.argv[2], width, height, pixels)
