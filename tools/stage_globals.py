#!/usr/bin/env python3
"""Every global the stage plays from is part of the stage's save.

The ghost plays a second stage game between the live game's frames, exchanging the stage's whole
state in and out around each of its frames (stage/stage_save.cpp). A global of the stage that the
save leaves out would be shared by the two games: the ghost's frames would change it for the live
game, and no trace would show it unless the trace prints it. So every variable defined at namespace
scope in stage/*.cpp and common/*.cpp, other than constants, must be named in each of SaveStage,
RestoreStage and ExchangeStage. (A static inside a function is not looked for: keep none that the
stage plays from.)

    python3 tools/stage_globals.py [SOURCE_DIR]
"""

import re
import sys
from pathlib import Path

SAVE = "stage/stage_save.cpp"
FUNCTIONS = ("SaveStage", "RestoreStage", "ExchangeStage")
# A definition at namespace scope, as clang-format lays it out: unindented, a type, a name, perhaps
# an array's bounds, perhaps an initialiser, and the semicolon. Declarations of functions (a
# parenthesis after the name) and of types do not match.
DEFINITION = re.compile(
    r"^(?:static\s+|inline\s+)*(?!return\b|using\b|typedef\b|namespace\b|struct\b|class\b|enum\b|extern\b)"
    r"[A-Za-z_][\w:]*(?:<[^;()]*>)?[\s*&]+([A-Za-z_]\w*)\s*(?:\[[^\]]*\])*\s*(?:=[^;]*|\{[^;]*\})?;",
    re.MULTILINE,
)
CONSTANT = re.compile(r"^(?:static\s+|inline\s+)*(?:constexpr|const|constinit\s+const)\b")


def bodies(text):
    """The text of each of the save's functions, by name."""
    found = {}
    for name in FUNCTIONS:
        start = re.search(r"^void " + name + r"\(.*?\{$", text, re.MULTILINE)
        if not start:
            continue
        end = text.find("\n}", start.end())
        found[name] = text[start.end() : end if end >= 0 else len(text)]
    return found


def stage_globals(root):
    for path in sorted(list((root / "stage").glob("*.cpp")) + list((root / "common").glob("*.cpp"))):
        if path.relative_to(root).as_posix() == SAVE:
            continue
        text = path.read_text(encoding="utf-8")
        for match in DEFINITION.finditer(text):
            if CONSTANT.match(match.group(0)):
                continue
            line = text.count("\n", 0, match.start()) + 1
            yield path.relative_to(root).as_posix(), line, match.group(1)


def main(argv):
    root = Path(argv[1] if len(argv) > 1 else Path(__file__).resolve().parent.parent)
    saved = bodies((root / SAVE).read_text(encoding="utf-8"))
    missing = [name for name in FUNCTIONS if name not in saved]
    if missing:
        print(f"FAIL: {SAVE} has no {', '.join(missing)}", file=sys.stderr)
        return 1
    failures = 0
    seen = 0
    for path, line, name in stage_globals(root):
        seen += 1
        left_out = [f for f in FUNCTIONS if not re.search(r"\b" + re.escape(name) + r"\b", saved[f])]
        if left_out:
            failures += 1
            print(
                f"FAIL: {path}:{line}: {name}, a global of the stage, is not in {' nor '.join(left_out)} "
                f"({SAVE}): add it to SavedStage and to all three, or the ghost's frames change it for "
                "the live game",
                file=sys.stderr,
            )
    if seen == 0:
        print("FAIL: no global of the stage found: the check no longer reads the sources", file=sys.stderr)
        return 1
    if failures:
        return 1
    print(f"the stage's {seen} globals are all in its save")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
