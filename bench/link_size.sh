#!/usr/bin/env bash
# The size of a link to a run: the committed whole-game replay's, and those of made-up games whose
# keys change as a player's do (a direction, a jump now and then, a pause), every 5, 10, 20 or 40
# frames on average, for 3 000, 6 000 and 20 000 frames (50 s to 5.5 minutes). Their storm is the
# first game's of a start (the generator traced to its seed); a later game's adds a few letters.
# Prints the replay file's bytes and the link's letters.
# Usage: bench/link_size.sh GAME   (build/barnstorm)
set -euo pipefail
game=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
whole="$here/replays/cow-whole-game.replay"
printf 'committed whole game: file %6d bytes, link %5d letters\n' "$(wc -c <"$whole")" \
  "$("$game" --link "$whole" | tr -d '\n' | wc -c)"
for every in 5 10 20 40; do
  for frames in 3000 6000 20000; do
    python3 - "$whole" "$work/made.replay" "$every" "$frames" <<'EOF'
import sys
source, out, every, frames = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
header = [l for l in open(source) if not l.startswith(("0x", "escape", "end "))]
chords = ["0x4", "0x14", "0x4", "0x0", "0x2", "0x14", "0x6", "0x12"]
x, commands = 7, []
while len(commands) < frames:
    x = (x * 1103515245 + 12345) % 2**32
    chord, length = chords[(x >> 16) % 8], 1 + (x >> 8) % (2 * every)
    commands += [chord] * min(length, frames - len(commands))
with open(out, "w") as f:
    f.writelines(header)
    f.write("\n".join(commands) + "\n")
    f.write("end quit %d\n" % len(commands))
EOF
    printf 'keys every %2d frames, %5d frames: file %6d bytes, link %5d letters\n' "$every" "$frames" \
      "$(wc -c <"$work/made.replay")" "$("$game" --link "$work/made.replay" | tr -d '\n' | wc -c)"
  done
done
