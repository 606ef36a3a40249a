#!/usr/bin/env python3
"""Puts the web page together in SITE (build-web/), a static folder any web server serves as it is:
the game emscripten built (index.html, .js, .wasm, .data), the page's script, the music the page
fetches after its first frame, the icons and manifest that make the game installable, and the
service worker that keeps this build for offline play, which names every file with its SHA-256.

usage: make_site.py BUILT SOURCE SITE
  BUILT   the web build's folder (build-web-cmake/): emscripten's output, and web-late-files.js, the
          files of data/ left out of index.data to be served beside the page (cmake/Web.cmake)
  SOURCE  the source tree (web/, data/)
"""
import hashlib
import json
import os
import shutil
import struct
import sys
import zlib

ICON_SIZES = (192, 512)


def read_icon(path):
    """The pixels of the game's icon (a 32-bit BMP with bit masks, as art/ renders it): width,
    height and rows of RGBA bytes, top row first."""
    data = open(path, 'rb').read()
    if data[:2] != b'BM':
        raise SystemExit(f'{path}: not a BMP')
    offset = struct.unpack_from('<I', data, 10)[0]
    header, width, height, _, bits, compression = struct.unpack_from('<IiiHHI', data, 14)
    if bits != 32 or compression not in (0, 3):
        raise SystemExit(f'{path}: a {bits}-bit BMP (compression {compression}), not 32-bit')
    if compression == 3:
        masks = struct.unpack_from('<4I', data, 54 if header >= 56 else 14 + header)
    else:
        masks = (0xff0000, 0xff00, 0xff, 0xff000000)

    def channel(pixel, mask):
        if not mask:
            return 255
        shift = (mask & -mask).bit_length() - 1
        return ((pixel & mask) >> shift) * 255 // (mask >> shift)

    rows = []
    for y in range(abs(height)):
        row = bytearray()
        source = y if height < 0 else abs(height) - 1 - y
        for x in range(width):
            pixel = struct.unpack_from('<I', data, offset + (source * width + x) * 4)[0]
            row += bytes(channel(pixel, mask) for mask in masks)
        rows.append(bytes(row))
    return width, abs(height), rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    raw = b''.join(b'\0' + row for row in rows)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n')
        out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        out.write(chunk(b'IEND', b''))


def scaled(width, height, rows, size):
    """Nearest neighbour, as the game draws its pixels."""
    out = []
    for y in range(size):
        row = rows[y * height // size]
        out.append(b''.join(row[(x * width // size) * 4:(x * width // size) * 4 + 4] for x in range(size)))
    return out


def sha256(path):
    digest = hashlib.sha256()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 20), b''):
            digest.update(block)
    return digest.hexdigest()


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    built, source, site = sys.argv[1:4]
    listed = open(os.path.join(built, 'web-late-files.js'), encoding='utf-8').read()
    late = json.loads(listed[listed.index('['):listed.rindex(']') + 1].replace(',]', ']'))
    if os.path.isdir(site):
        shutil.rmtree(site)
    os.makedirs(site)
    for name in ('index.js', 'index.wasm', 'index.data'):
        shutil.copyfile(os.path.join(built, name), os.path.join(site, name))
    for name in ('page.js',):
        shutil.copyfile(os.path.join(source, 'web', name), os.path.join(site, name))
    for file in late:
        os.makedirs(os.path.join(site, os.path.dirname(file)), exist_ok=True)
        shutil.copyfile(os.path.join(source, file), os.path.join(site, file))

    width, height, rows = read_icon(os.path.join(source, 'data', 'icon.bmp'))
    icons = []
    for size in ICON_SIZES:
        name = f'icon-{size}.png'
        write_png(os.path.join(site, name), size, size, scaled(width, height, rows, size))
        icons.append({'src': name, 'sizes': f'{size}x{size}', 'type': 'image/png', 'purpose': 'any'})
    manifest = {
        'name': 'barnstorm',
        'short_name': 'barnstorm',
        'description': 'Flee a storm-wrecked farm as a cow or a chicken.',
        'start_url': './',
        'scope': './',
        'display': 'fullscreen',
        'orientation': 'any',
        'background_color': '#000000',
        'theme_color': '#000000',
        'icons': icons,
    }
    with open(os.path.join(site, 'manifest.webmanifest'), 'w') as out:
        json.dump(manifest, out, indent=2)
        out.write('\n')

    # The page learns the sizes of what it loads (its loading bar), then is itself one of the files.
    sizes = {name: os.path.getsize(os.path.join(site, name)) for name in ('index.js', 'index.wasm', 'index.data')}
    page = open(os.path.join(built, 'index.html'), encoding='utf-8').read()
    placeholder = 'window.BarnstormBuild = null;'
    if placeholder not in page:
        raise SystemExit('index.html: no place for the build\'s sizes')
    files = sorted(os.path.relpath(os.path.join(folder, name), site).replace(os.sep, '/')
                   for folder, _, names in os.walk(site) for name in names)
    content = hashlib.sha256(page.encode())
    for file in files:
        content.update(f'{file} {sha256(os.path.join(site, file))}\n'.encode())
    build = content.hexdigest()[:16]
    page = page.replace(placeholder, 'window.BarnstormBuild = ' + json.dumps({'id': build, 'sizes': sizes}) + ';')
    with open(os.path.join(site, 'index.html'), 'w', encoding='utf-8') as out:
        out.write(page)

    sums = {file: sha256(os.path.join(site, file)) for file in files + ['index.html']}
    worker = open(os.path.join(source, 'web', 'sw.js'), encoding='utf-8').read()
    for line, value in (("var Build = 'unbuilt';", f'var Build = {json.dumps(build)};'),
                        ('var Files = {};', f'var Files = {json.dumps(sums, indent=2, sort_keys=True)};')):
        if line not in worker:
            raise SystemExit(f'sw.js: no line {line}')
        worker = worker.replace(line, value)
    with open(os.path.join(site, 'sw.js'), 'w', encoding='utf-8') as out:
        out.write(worker)
    print(f'web site: {len(sums)} files, build {build}')


main()
