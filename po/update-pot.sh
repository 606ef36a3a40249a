#!/usr/bin/env bash
# Extracts every text the game marks with Translate or TranslateLater into barnstorm.pot (written to
# ${1:-po/barnstorm.pot}). Locations name the file only, so the template changes when a text does,
# not when the code around it moves. Then bring each language up to date:
#   msgmerge --update --no-location po/en.po po/barnstorm.pot
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/po/barnstorm.pot}"
cd "$root"
xgettext --from-code=UTF-8 --language=C++ --keyword=Translate --keyword=TranslateLater \
  --add-comments=TRANSLATORS: --add-location=file --sort-by-file \
  --package-name=barnstorm --msgid-bugs-address=https://github.com/barnstorm/barnstorm/issues \
  --package-version=1 -o "$out" \
  $(find main assets input menus stage kit -name '*.cpp' -o -name '*.h' | LC_ALL=C sort) 2>&1 |
  grep -v -e 'contains non-ASCII characters' -e 'problems to translators' -e 'pure ASCII msgid' \
    -e '^ \{20,\}[^ ]' || true
# The creation date would make every run differ.
sed -i '/^"POT-Creation-Date:/d' "$out"
