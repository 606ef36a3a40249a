#!/usr/bin/env python3
"""Writes small hand-made BMP files in the layouts SDL_LoadBMP reads, as seeds for fuzz-picture:
palette (1, 4 and 8 bits), RLE4 and RLE8, 16-bit 555 and 565 bitfields, 24-bit top-down and
bottom-up, 32-bit with an alpha mask (V4 header). Usage: make_picture_seeds.py OUTPUT_DIR"""
import os
import struct
import sys

W, H = 12, 6


def colour(x, y):
    """A magenta border (the game's transparent colour) around a gradient."""
    if x in (0, W - 1) or y in (0, H - 1):
        return (255, 0, 255)
    return (x * 20 % 256, y * 40 % 256, 128)


def bmp(bits, pixels, palette=b"", compression=0, masks=None, top_down=False, v4=False):
    header_size = 108 if v4 else 40
    extra = b""
    if masks and not v4:
        extra = struct.pack("<3I", *masks[:3])
    info = struct.pack("<IiiHHIIiiII", header_size, W, -H if top_down else H, 1, bits, compression,
                       len(pixels), 2835, 2835, len(palette) // 4, 0)
    if v4:
        info += struct.pack("<4I", *masks) + b"BGRs" + bytes(36) + bytes(12)
    offset = 14 + len(info) + len(extra) + len(palette)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return head + info + extra + palette + pixels


def rows(pack, bits):
    stride = (W * bits + 31) // 32 * 4
    order = range(H - 1, -1, -1)
    out = b""
    for y in order:
        row = pack(y)
        out += row + bytes(stride - len(row))
    return out


def palette_of(colours):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colours)


def index(x, y, count):
    return 0 if x in (0, W - 1) or y in (0, H - 1) else 1 + (x + y) % (count - 1)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    pal = [(255, 0, 255)] + [(i * 15 % 256, 255 - i * 15 % 256, i * 7 % 256) for i in range(1, 256)]
    files = {}
    files["pal8.bmp"] = bmp(8, rows(lambda y: bytes(index(x, y, 256) for x in range(W)), 8), palette_of(pal))
    def pack4(y):
        v = [index(x, y, 16) for x in range(W)]
        return bytes((v[i] << 4) | v[i + 1] for i in range(0, W, 2))
    files["pal4.bmp"] = bmp(4, rows(pack4, 4), palette_of(pal[:16]))
    def pack1(y):
        bitsrow = [(x + y) & 1 for x in range(W)] + [0] * 4
        return bytes(sum(bitsrow[i + k] << (7 - k) for k in range(8)) for i in range(0, W, 8))
    files["pal1.bmp"] = bmp(1, rows(pack1, 1), palette_of([(255, 0, 255), (255, 255, 255)]))
    # RLE8: per row an encoded run, an absolute run, then end of line; end of bitmap at the end.
    rle8 = b""
    for y in range(H):
        rle8 += bytes([1, 0]) + bytes([0, W - 2]) + bytes(index(x, y, 256) for x in range(1, W - 1))
        rle8 += bytes([1, 0]) + bytes([0, 0])
    rle8 += bytes([0, 1])
    files["rle8.bmp"] = bmp(8, rle8, palette_of(pal), compression=1)
    rle4 = b""
    for y in range(H):
        rle4 += bytes([W, 0x12]) + bytes([0, 0])
    rle4 = rle4[:-2] + bytes([0, 2, 1, 0]) + bytes([0, 1])  # a delta escape before the end
    files["rle4.bmp"] = bmp(4, rle4, palette_of(pal[:16]), compression=2)
    def pack16(shift_g, bits_g):
        def pack(y):
            out = b""
            for x in range(W):
                r, g, b = colour(x, y)
                out += struct.pack("<H", (r >> 3) << (shift_g + bits_g) | (g >> (8 - bits_g)) << 5 | b >> 3)
            return out
        return pack
    files["bf565.bmp"] = bmp(16, rows(pack16(5, 6), 16), compression=3, masks=(0xF800, 0x07E0, 0x001F))
    files["rgb555.bmp"] = bmp(16, rows(pack16(5, 5), 16))
    files["rgb24.bmp"] = bmp(24, rows(lambda y: b"".join(bytes(colour(x, y)[::-1]) for x in range(W)), 24))
    def top_down(y):
        return b"".join(bytes(colour(x, H - 1 - y)[::-1]) for x in range(W))
    files["topdown24.bmp"] = bmp(24, rows(top_down, 24), top_down=True)
    files["argb32.bmp"] = bmp(32, rows(lambda y: b"".join(bytes(colour(x, y)[::-1]) + bytes([255 if x % 3 else 0])
                                                         for x in range(W)), 32),
                              compression=3, masks=(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000), v4=True)
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


main()
