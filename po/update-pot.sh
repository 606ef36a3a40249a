#!/usr/bin/env bash
# Extracts every text the game marks with Translate or TranslateLater into barnstorm.pot (written to
# ${1:-po/barnstorm.pot}). Locations name the file only, so the template changes when a text does,
# not when the code around it moves. Then bring each language up to date:
#   msgmerge --update --no-location po/en.po po/barnstorm.pot
# Every C++ file of the tree is read, a folder added later too, but for the tests (whose texts are
# the tests' own), the vendored libraries and build trees.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/po/barnstorm.pot}"
cd "$root"
mapfile -t sources < <(find . \( -path ./tests -o -path ./third_party -o -path './build*' -o -name node_modules \
  -o -name '.*' -a ! -name . \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print |
  sed 's|^\./||' | LC_ALL=C sort)
xgettext --from-code=UTF-8 --language=C++ --keyword=Translate --keyword=TranslateLater \
  --add-comments=TRANSLATORS: --add-location=file --sort-by-file \
  --package-name=barnstorm --msgid-bugs-address=https://github.com/barnstorm/barnstorm/issues \
  --package-version=1 -o "$out" \
  "${sources[@]}" 2>&1 |
  grep -v -e 'contains non-ASCII characters' -e 'problems to translators' -e 'pure ASCII msgid' \
    -e '^ \{20,\}[^ ]' || true
# The creation date would make every run differ.
sed -i '/^"POT-Creation-Date:/d' "$out"
