#!/usr/bin/env bash
# The Windows zip: what it holds, that barnstorm.exe needs only Windows' own DLLs, and that --help
# and --version print (the game is a GUI program; its output still reaches a console or a file).
# Usage: test_zip.sh WINE_RUN ZIP OBJDUMP
set -euo pipefail
WINE_RUN=$1 ZIP=$2 OBJDUMP=$3
data=$(cd "$(dirname "$0")/../../data" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$WORK" && unzip -q "$ZIP")
folder=$(echo "$WORK"/barnstorm-*-windows-x86_64)
cd "$folder"
for file in barnstorm.exe README.txt LICENSE.txt fonts/ipag.ttf licenses/IPAGothic-copyright.txt \
  data/title.bmp locale/en/LC_MESSAGES/barnstorm.mo licenses/sdl2-LICENSE.txt licenses/sdl2_ttf-LICENSE.txt \
  licenses/freetype-LICENSE.txt licenses/freetype-FTL.txt licenses/ogg-COPYING.txt licenses/vorbis-COPYING.txt \
  licenses/mingw-w64-runtime-copyright.txt licenses/gcc-runtime-copyright.txt; do
  [ -s "$file" ] || fail "the zip has no $file"
done
[ ! -e stage-sim.exe ] || fail "stage-sim.exe, a developer tool, is in the zip"
# Every picture and music file the game has.
missing=$(comm -23 <(cd "$data" && find . -type f | sort) <(cd "$folder/data" && find . -type f | sort))
[ -z "$missing" ] || fail "data files missing from the zip: $missing"
grep -q $'\r$' README.txt || fail "README.txt has no Windows line ends"
grep -q 'APPDATA%\\barnstorm' README.txt || fail "README.txt does not say where the settings go"
linux='~/|XDG_|\.config|\.local/state|man 6|apt-get|Debian|SIG(TERM|INT|HUP)'
if grep -qE "$linux" README.txt; then fail "README.txt speaks of Linux: $(grep -E "$linux" README.txt)"; fi

# Windows' own DLLs only: no libgcc, libstdc++, winpthread or SDL beside the .exe.
imports=$("$OBJDUMP" -p barnstorm.exe | sed -nE 's/^\s*DLL Name: (.*)$/\1/p' | tr 'A-Z' 'a-z' | sort -u)
echo "barnstorm.exe imports: $(echo $imports)"
allowed='^(kernel32|user32|gdi32|winmm|imm32|ole32|oleaut32|version|uuid|advapi32|setupapi|shell32|msvcrt|shlwapi|dinput8|dxgi|d3d9|d3d11|dwmapi|hid|cfgmgr32|ws2_32|bcrypt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'
for dll in $imports; do
  [[ "$dll" =~ $allowed ]] || fail "barnstorm.exe needs $dll, which Windows does not have"
done

# --version and --help: printed, exit 0.
version=$("$WINE_RUN" barnstorm.exe --version 2>&1 | tr -d '\r')
[[ "$version" =~ ^barnstorm\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"
help=$("$WINE_RUN" barnstorm.exe --help 2>&1 | tr -d '\r')
grep -q -- '--fullscreen' <<<"$help" || fail "--help printed '$help'"
# In Windows' own words: its folders and the README beside the game, no Linux path or manual page.
grep -qF '%APPDATA%\barnstorm\settings.conf' <<<"$help" || fail "--help does not say where the settings go: $help"
grep -qF 'README.txt beside barnstorm.exe' <<<"$help" || fail "--help does not point to README.txt: $help"
if grep -qE '~/|XDG_|man 6' <<<"$help"; then fail "--help speaks of Linux: $help"; fi
# The README beside the game tells every option this barnstorm.exe lists.
for option in $(grep -oE '^  --[a-z-]+' <<<"$help"); do
  grep -qe "$option\b" README.txt || fail "README.txt does not tell $option, which --help lists"
done
code=0
"$WINE_RUN" barnstorm.exe --bogus >"$WORK/bogus.out" 2>&1 || code=$?
[ "$code" = 2 ] || fail "an unknown option exited with $code: $(cat "$WORK/bogus.out")"
echo "windows zip test passed"
