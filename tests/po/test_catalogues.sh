#!/usr/bin/env bash
# The translation template holds exactly the texts the code marks, and every catalogue translates
# every one of them: a text marked (or changed) without updating po/ fails here, not on screen.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$source_dir/po/update-pot.sh" "$work/barnstorm.pot"
if ! diff -u "$source_dir/po/barnstorm.pot" "$work/barnstorm.pot"; then
  echo "FAIL: po/barnstorm.pot is not what the code marks; run po/update-pot.sh and update each .po" >&2
  exit 1
fi
for po in "$source_dir"/po/*.po; do
  msgcmp "$po" "$source_dir/po/barnstorm.pot" || { echo "FAIL: $po lacks texts of the template" >&2; exit 1; }
  stats=$(msgfmt --check --statistics -o /dev/null "$po" 2>&1)
  case $stats in
    *untranslated* | *fuzzy*) echo "FAIL: $po: $stats" >&2; exit 1 ;;
  esac
  echo "$po: $stats"
done
