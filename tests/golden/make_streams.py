#!/usr/bin/env python3
"""Writes the golden key streams: one stage command a line, as stage-sim reads them.

A stream's name gives the animal and the seed stage-sim plays it with. Each stream is a run of
(frames, input) pairs played once, then pairs repeated until the stream has its length in presented
frames: as long as its game lasts (to the end of the animal's fade or the ending picture). A frame
that ends a mode unpresented (an intro's key, the goal) reads a command of its own, the same as the
next frame's: where the modes change is read from the stream's trace, NAME.trace.
Run from anywhere: python3 tests/golden/make_streams.py
"""
import os

DOWN, LEFT, RIGHT, UP, Z = 0x1, 0x2, 0x4, 0x8, 0x10

# name: (played once, then repeated, lines)
STREAMS = {
    # The chicken jumps three times in the air (Z held: a jump every 30 frames until none is left),
    # lets go to land, and turns back now and then, flying in the wind most of the way, until the
    # storm kills it in the stage run.
    "chicken-seed11-triple-jump": ([], [(150, RIGHT | Z), (40, RIGHT), (90, LEFT | Z), (30, 0),
                                        (120, RIGHT | Z | UP)], 4116),
    # The cow jumps as soon as it lands, so it is airborne most of the way, pushed by winds from both
    # sides, through the goal and the minute of the chase with the sheepdog to the ending.
    "cow-seed5-wind-to-the-ending": ([], [(400, RIGHT | Z), (60, RIGHT), (200, LEFT | Z), (300, RIGHT | Z)],
                                    6761),
    # Jumping to the goal, then the chase: back and forth, jumping, until the sheepdog wins.
    "chicken-seed10-chase": ([(2100, RIGHT | Z)], [(90, LEFT | DOWN), (90, RIGHT), (60, RIGHT | Z)], 3187),
}


def expand(once, repeated, length):
    lines = []
    for frames, value in once:
        lines.extend([value] * frames)
    while len(lines) < length:
        for frames, value in repeated:
            lines.extend([value] * frames)
    return lines[:length]


def with_mode_ends(lines, trace):
    modes = [int(line.split()[2]) for line in open(trace) if line.startswith("F ")]
    commands = []
    for frame, value in enumerate(lines):
        commands.append(value)
        if frame + 1 < min(len(modes), len(lines)) and modes[frame + 1] != modes[frame]:
            commands.append(lines[frame + 1])
    return commands


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, (once, repeated, length) in STREAMS.items():
        commands = with_mode_ends(expand(once, repeated, length), os.path.join(here, name + ".trace"))
        with open(os.path.join(here, name + ".keys"), "w") as out:
            out.writelines("0x%x\n" % value for value in commands)


if __name__ == "__main__":
    main()
