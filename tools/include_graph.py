#!/usr/bin/env python3
"""The game's include graph, checked: it must run one way.

A module is a header and its .cpp (stage/player.h + stage/player.cpp). Module A depends on module B
when a file of A includes B's header. The check fails when the graph of the game's modules has a
circle, when the graph of its directories has one (main -> menus, stage -> assets, input -> common,
kit), when game code includes what only the kit may (SDL, the kit's core, platform and OS headers) or
what only tests and tools may (the headless platform's header), or when the kit includes anything of
the game's: the kit sees nothing of the game.

    python3 tools/include_graph.py [--print] [SOURCE_DIR]

--print writes every module's dependencies, one line each, before checking.
"""

import re
import sys
from pathlib import Path

GAME_DIRECTORIES = ["main", "menus", "stage", "assets", "input", "common"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
KIT_ONLY = ("SDL", "kit/core/", "kit/platform/", "kit/os/", "vorbis/", "fontconfig/")
TESTS_ONLY = ("kit/platform/headless/",)
GAME_HEADERS = tuple(directory + "/" for directory in GAME_DIRECTORIES)


def module_of(path):
    return str(Path(path).with_suffix(""))


def read_graph(root):
    """module -> set of modules, and a list of (file, include) that break the layering."""
    graph, forbidden = {}, []
    for directory in GAME_DIRECTORIES + ["kit"]:
        for path in sorted((root / directory).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            relative = path.relative_to(root).as_posix()
            module = module_of(relative)
            deps = graph.setdefault(module, set())
            for kind, included in INCLUDE.findall(path.read_text(encoding="utf-8")):
                if directory != "kit" and included.startswith(KIT_ONLY + TESTS_ONLY):
                    forbidden.append((relative, included, "game code never does"))
                if directory == "kit" and included.startswith(GAME_HEADERS):
                    forbidden.append((relative, included, "the kit never does: it sees nothing of the game"))
                if kind == '"' and (root / included).is_file() and module_of(included) != module:
                    deps.add(module_of(included))
    return graph, forbidden


def find_circle(graph):
    """A list of nodes that form a circle (first == last), or None."""
    state = {}  # absent: not seen; 1: on the current path; 2: done
    path = []

    def visit(node):
        state[node] = 1
        path.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def directory_graph(graph):
    directories = {}
    for module, deps in graph.items():
        here = module.split("/")[0]
        directories.setdefault(here, set()).update(d.split("/")[0] for d in deps if d.split("/")[0] != here)
    return directories


def main(argv):
    show = "--print" in argv
    rest = [a for a in argv if a != "--print"]
    root = Path(rest[0] if rest else Path(__file__).resolve().parent.parent)
    graph, forbidden = read_graph(root)
    directories = directory_graph(graph)
    if show:
        for module in sorted(graph):
            print(f"{module} -> {' '.join(sorted(graph[module])) or '(nothing)'}")
        print()
        for directory in sorted(directories):
            print(f"{directory}/ -> {' '.join(d + '/' for d in sorted(directories[directory])) or '(nothing)'}")
        print()
    failed = False
    for relative, included, rule in forbidden:
        print(f"{relative} includes {included}, which {rule}")
        failed = True
    for name, g in (("module", graph), ("directory", directories)):
        circle = find_circle(g)
        if circle:
            print(f"circle in the {name} include graph: {' -> '.join(circle)}")
            failed = True
    if failed:
        return 1
    print(f"include graph runs one way: {len(graph)} modules in {len(directories)} directories, no circle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
