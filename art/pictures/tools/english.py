#!/usr/bin/env python3
"""Write the English variant of a picture's SVG source: the same drawing with its words in English.

    english.py SOURCE.svg OUT.svg

Each source that carries words a player needs has a list of exact replacements below; every one of
them must match, so a change to a source that would leave Japanese words in the English picture
stops the build instead. Latin text is set in DejaVu Sans, the face of the pictures' other Latin
words (START, END, COW).
"""
import os
import sys

LATIN = 'font-family="DejaVu Sans"'

REPLACEMENTS = {
    "caw-inst.svg": [
        ('font-family="IPAGothic" font-size="15"', LATIN + ' font-size="14"'),
        ('体重が<tspan fill="#ffd24a">重い</tspan>', 'Weight: <tspan fill="#ffd24a">heavy</tspan>'),
        ('風に<tspan fill="#ffd24a">流されにくい</tspan>', 'Wind: <tspan fill="#ffd24a">hardly moves her</tspan>'),
        ('ジャンプは<tspan fill="#ffd24a">1回</tspan>', 'Jumps: <tspan fill="#ffd24a">one</tspan>'),
        ('体力<tspan fill="#ff7a6a">20</tspan>', 'Hit points: <tspan fill="#ff7a6a">20</tspan>'),
    ],
    "niwatori-inst.svg": [
        ('font-family="IPAGothic" font-size="15"', LATIN + ' font-size="14"'),
        ('体重が<tspan fill="#ffd24a">軽い</tspan>', 'Weight: <tspan fill="#ffd24a">light</tspan>'),
        ('風に<tspan fill="#ffd24a">流されやすい</tspan>', 'Wind: <tspan fill="#ffd24a">blows her about</tspan>'),
        ('<tspan fill="#ffd24a">3段</tspan>ジャンプ', 'Jumps: <tspan fill="#ffd24a">three in a row</tspan>'),
        ('体力<tspan fill="#ff7a6a">10</tspan>', 'Hit points: <tspan fill="#ff7a6a">10</tspan>'),
    ],
    "caw-flame.svg": [
        ('font-family="IPAGothic" font-size="15" fill="#d8c8a4">どっしり重い 牧場の力もち',
         LATIN + ' font-size="14" fill="#d8c8a4">Big, heavy and hard to shift'),
    ],
    "niwatori-flame.svg": [
        ('font-family="IPAGothic" font-size="15" fill="#d8c8a4">ふわりと舞う 身軽なめんどり',
         LATIN + ' font-size="14" fill="#d8c8a4">A nimble hen, light as a feather'),
    ],
    "title.svg": [
        ('<g font-family="IPAGothic" font-size="17" text-anchor="middle">',
         '<g ' + LATIN + ' font-weight="bold" font-size="16" text-anchor="middle">'),
        ('>～ 嵐の牧場から にげだせ！ ～</text>', '>~ Escape the stormy farm! ~</text>'),
    ],
}


def main():
    source, out = sys.argv[1], sys.argv[2]
    name = os.path.basename(source)
    with open(source, encoding="utf-8") as f:
        svg = f.read()
    for old, new in REPLACEMENTS[name]:
        if old not in svg:
            sys.exit(f"{name}: the words to replace are no longer there: {old}")
        svg = svg.replace(old, new)
    with open(out, "w", encoding="utf-8") as f:
        f.write(svg)


if __name__ == "__main__":
    main()
