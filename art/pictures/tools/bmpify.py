#!/usr/bin/env python3
"""Turn an RGBA PNG rendered by rsvg-convert into a game-ready 24-bit BMP.

The game keys out magenta (255,0,255) and runs in RGB565, so this script:
  * decides per pixel whether it is transparent (magenta) or opaque,
  * quantises every opaque pixel to RGB565 with a 4x4 ordered dither
    (values are written with the low bits replicated, so any 24->16 bit
    conversion lands exactly on the dithered value),
  * nudges any opaque pixel that ends up near magenta away from it,
  * writes an uncompressed bottom-up BITMAPINFOHEADER / BI_RGB file.

Modes:
  opaque[=#rrggbb]   flatten over a colour (default black), no transparency
  sprite[=A]         hard edge: alpha >= A (default 128) is opaque, colour kept
                     as is (no blending with anything), the rest is magenta
  matte=#rrggbb[:A]  for pictures that always sit on a known flat colour
                     (black menu screens, an info panel): pixels with alpha
                     >= A (default 40) are blended over that colour, the rest
                     is magenta; soft edges without any pink fringe

Only the Python standard library is used.
"""
import struct
import sys
import zlib

MAGENTA = (255, 0, 255)
BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def read_png(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise SystemExit('%s: not a PNG' % path)
    pos = 8
    idat = []
    width = height = None
    ctype = depth = None
    while pos < len(data):
        length, = struct.unpack('>I', data[pos:pos + 4])
        tag = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if tag == b'IHDR':
            width, height, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise SystemExit('%s: need 8-bit RGB/RGBA non-interlaced' % path)
        elif tag == b'IDAT':
            idat.append(body)
        elif tag == b'IEND':
            break
    raw = zlib.decompress(b''.join(idat))
    bpp = 4 if ctype == 6 else 3
    stride = width * bpp
    rows = []
    prev = bytearray(stride)
    i = 0
    for _ in range(height):
        ftype = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        if ftype == 1:
            for x in range(bpp, stride):
                line[x] = (line[x] + line[x - bpp]) & 255
        elif ftype == 2:
            for x in range(stride):
                line[x] = (line[x] + prev[x]) & 255
        elif ftype == 3:
            for x in range(stride):
                a = line[x - bpp] if x >= bpp else 0
                line[x] = (line[x] + ((a + prev[x]) >> 1)) & 255
        elif ftype == 4:
            for x in range(stride):
                a = line[x - bpp] if x >= bpp else 0
                b = prev[x]
                c = prev[x - bpp] if x >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                if pa <= pb and pa <= pc:
                    pr = a
                elif pb <= pc:
                    pr = b
                else:
                    pr = c
                line[x] = (line[x] + pr) & 255
        rows.append(line)
        prev = line
    pixels = []
    for line in rows:
        row = []
        for x in range(width):
            o = x * bpp
            if bpp == 4:
                row.append((line[o], line[o + 1], line[o + 2], line[o + 3]))
            else:
                row.append((line[o], line[o + 1], line[o + 2], 255))
        pixels.append(row)
    return width, height, pixels


def parse_colour(text):
    text = text.lstrip('#')
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def q565(v, bits, threshold):
    """Quantise one 0..255 channel to `bits` bits with an ordered-dither offset."""
    levels = (1 << bits) - 1
    x = v * levels / 255.0 + (threshold - 0.5) * 0.9
    q = int(x + 0.5)
    q = 0 if q < 0 else levels if q > levels else q
    if bits == 5:
        return (q << 3) | (q >> 2)
    return (q << 2) | (q >> 4)


def near_magenta(c, tol=10):
    return abs(c[0] - 255) <= tol and c[1] <= tol and abs(c[2] - 255) <= tol


def convert(src, dst, mode, dither=True):
    w, h, px = read_png(src)
    kind, _, arg = mode.partition('=')
    out = []
    for y in range(h):
        row = []
        for x in range(w):
            r, g, b, a = px[y][x]
            if kind == 'opaque':
                bg = parse_colour(arg) if arg else (0, 0, 0)
                c = tuple((v * a + bgv * (255 - a)) // 255 for v, bgv in zip((r, g, b), bg))
            elif kind == 'sprite':
                limit = int(arg) if arg else 128
                c = (r, g, b) if a >= limit else None
            elif kind == 'matte':
                col, _, lim = arg.partition(':')
                bg = parse_colour(col)
                limit = int(lim) if lim else 40
                if a >= limit:
                    c = tuple((v * a + bgv * (255 - a)) // 255 for v, bgv in zip((r, g, b), bg))
                else:
                    c = None
            else:
                raise SystemExit('unknown mode ' + mode)
            if c is None:
                row.append(MAGENTA)
                continue
            t = (BAYER4[y & 3][x & 3] + 0.5) / 16.0 if dither else 0.5
            c = (q565(c[0], 5, t), q565(c[1], 6, t), q565(c[2], 5, t))
            if near_magenta(c):
                c = (c[0] - 24, 40, c[2] - 24)
            row.append(c)
        out.append(row)
    write_bmp(dst, w, h, out)


def write_bmp(path, w, h, rows):
    pad = (4 - (w * 3) % 4) % 4
    body = bytearray()
    for y in range(h - 1, -1, -1):
        for (r, g, b) in rows[y]:
            body += bytes((b, g, r))
        body += b'\0' * pad
    header = struct.pack('<2sIHHI', b'BM', 54 + len(body), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + body)


if __name__ == '__main__':
    args = [a for a in sys.argv[1:] if a != '--no-dither']
    if len(args) != 3:
        raise SystemExit('usage: bmpify.py in.png out.bmp MODE [--no-dither]')
    convert(args[0], args[1], args[2], dither='--no-dither' not in sys.argv)
