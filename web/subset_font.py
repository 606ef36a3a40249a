#!/usr/bin/python3
"""Cuts a font down to the glyphs the game can draw, for the web build's download.

The glyphs: printable ASCII, the full-width square of the hit-point bar, and every character of the
given files (the game's sources, whose Japanese texts are string literals, and the translation
catalogues). A character only a comment uses costs a few hundred bytes; a missing one would be a box.
   usage: subset_font.py FONT OUTPUT FILE...
Hinting is kept: the texts are drawn with monochrome hinting, as on the desktop, and must come out
pixel for pixel the same.
"""
import sys

from fontTools import subset


def main():
    font, output, *files = sys.argv[1:]
    characters = {chr(c) for c in range(0x20, 0x7F)} | {"\u25a0"}
    for name in files:
        with open(name, encoding="utf-8") as f:
            # Spaces too: the key hints are spaced with the ideographic space, U+3000.
            characters |= {c for c in f.read() if ord(c) >= 0x80 and (c.isprintable() or c.isspace())}
    options = subset.Options()
    options.hinting = True
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.layout_features = []
    loaded = subset.load_font(font, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="".join(sorted(characters)))
    subsetter.subset(loaded)
    subset.save_font(loaded, output, options)
    print(f"{output}: {len(characters)} characters")


if __name__ == "__main__":
    main()
