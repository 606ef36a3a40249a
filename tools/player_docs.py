#!/usr/bin/env python3
"""The player's three documents checked against the code and so against each other: README.md, the
manual page (packaging/barnstorm.6) and the Windows zip's README (packaging/windows/README.txt).

Each must name every command-line option (main/options.cpp), every key the kit takes for itself
(KitKeys in kit/core/pump.cpp), every entry of the pause menu's first page and of its options
(their English labels, from kit/core/pause_menu.cpp, main/game.cpp and po/en.po), every key of
settings.conf the game reads or writes, and every file it keeps (settings, records, their locks,
the replays, the log). A thing added to the code and to one document only fails here.

    python3 tools/player_docs.py SOURCE_DIR
"""

import pathlib
import re
import sys

DOCUMENTS = ["README.md", "packaging/barnstorm.6", "packaging/windows/README.txt"]

# How the documents write a key of the kit's by its name in kit/keys.h.
KEY_WORDS = {"PadEnter": "Enter"}


def read(root, path):
    return (root / path).read_text(encoding="utf-8")


def plain(text, manual):
    """A document as words: the manual's escapes and font changes undone, whitespace made single."""
    if manual:
        lines = [line for line in text.splitlines() if not line.startswith('.\\"')]
        text = "\n".join(re.sub(r"^\.[A-Z]{1,2}\b ?", "", line) for line in lines)
        text = text.replace("\\-", "-").replace("\\~", " ").replace("\\(aq", "'")
        text = re.sub(r"\\f[BIRP]", "", text).replace('"', "")
    text = text.replace("`", "").replace("**", "")
    return re.sub(r"\s+", " ", text)


def options(root):
    return re.findall(r'^\s*\{"(--[a-z-]+)"', read(root, "main/options.cpp"), re.M)


def kit_keys(root):
    pump = read(root, "kit/core/pump.cpp")
    table = re.search(r"const KitKey KitKeys\[\] = \{(.*?)\n\};", pump, re.S)
    if not table:
        sys.exit("kit/core/pump.cpp: no KitKeys table found")
    words = []
    for name, with_alt in re.findall(r"\{Key(\w+), (true|false), \w+\}", table.group(1)):
        word = KEY_WORDS.get(name, name)
        words.append("Alt+" + word if with_alt == "true" else word)
    return sorted(set(words))


def catalogue(root):
    english = {}
    po = read(root, "po/en.po")
    for msgid, msgstr in re.findall(r'^msgid "(.*)"\nmsgstr "(.*)"', po, re.M):
        english[msgid] = msgstr
    return english


def menu_labels(root):
    """The English labels of the pause menu's first page and of its options page."""
    menu = read(root, "kit/core/pause_menu.cpp")
    pages = re.search(r"case PageKind::First:(.*?)case PageKind::Lines:", menu, re.S)
    if not pages:
        sys.exit("kit/core/pause_menu.cpp: no pages found")
    japanese = re.findall(r'TranslateLater\("([^"]+)"\)', pages.group(1))
    game = read(root, "main/game.cpp")
    japanese += re.findall(r'AddMenuSwitch\([^,]+, TranslateLater\("([^"]+)"\)\)', game)
    japanese += re.findall(r'AddMenuPage\(TranslateLater\("([^"]+)"\)', game)
    english = catalogue(root)
    labels = []
    for text in japanese:
        if text not in english or not english[text]:
            sys.exit(f"po/en.po: no English for the menu's {text}")
        if english[text] != "Back":
            labels.append(english[text])
    return labels


def settings_keys(root):
    """Every settings.conf key in the code, the bindings as keys.FIRST and keys.LAST of the inputs."""
    keys = set()
    named = re.compile(r'constexpr const char\* \w+(?:Key|Setting) = "([a-z_]+)"')
    called = re.compile(r'(?:GetSetting|GetSettingNumber|SetSetting|EnhancementOn|EnhancementLevel|'
                        r'AddMenuSwitch)\("([a-z_]+)"')
    for folder in ["kit", "main"]:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".cpp", ".h"):
                text = path.read_text(encoding="utf-8")
                keys.update(named.findall(text) + called.findall(text))
    controls = read(root, "kit/core/controls.cpp")
    inputs = re.findall(r'^\s*\{"([a-z]+)", Key\w+, \{', controls, re.M)
    if not inputs:
        sys.exit("kit/core/controls.cpp: no inputs found")
    for kind in ["keys", "pad"]:
        keys.update({f"{kind}.{inputs[0]}", f"{kind}.{inputs[-1]}"})
    return sorted(keys)


def files(root):
    log = read(root, "kit/core/log.cpp")
    names = re.findall(r'constexpr const char\* \w*LogName = "([^"]+)"', log)
    for path in ["kit/core/settings.cpp", "main/records.cpp"]:
        names += re.findall(r'"/([a-z]+\.conf)"', read(root, path))
    if ".lock" in read(root, "kit/core/file_wrappers.cpp"):
        names += [name + ".lock" for name in names if name.endswith(".conf")]
    return names + ["replays"]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = pathlib.Path(sys.argv[1])
    wanted = [
        ("the option", "options", options(root)),
        ("the kit's key", "keys of the kit's", kit_keys(root)),
        ("the pause menu's entry", "entries of the pause menu", menu_labels(root)),
        ("the settings key", "settings keys", settings_keys(root)),
        ("the file", "files", files(root)),
    ]
    missing = []
    for document in DOCUMENTS:
        text = plain(read(root, document), document.endswith(".6"))
        for what, _, words in wanted:
            for word in words:
                if not re.search(r"(?<![\w.+-])" + re.escape(word) + r"(?![\w+-])", text):
                    missing.append(f"{document}: {what} {word} is not named")
    for line in missing:
        print(line)
    if missing:
        sys.exit(1)
    counts = ", ".join(f"{len(words)} {plural}" for _, plural, words in wanted)
    print(f"{len(DOCUMENTS)} documents, each naming the game's {counts}")


if __name__ == "__main__":
    main()
