#!/usr/bin/env bash
# The Debian package, end to end: build it with cpack, check what it holds and what it depends on,
# install it, start the installed game under Xvfb from a directory without data/, see the title
# screen, quit with Escape (exit code 0) and read its Log.txt; then start it the way the menu entry
# does and check that the log lands in the XDG state directory; lint the package with lintian, the
# .desktop file and the AppStream metainfo.
#
#   test_package.sh BUILD_DIR [SOURCE_DIR]
#
# As root with apt-get, and with no barnstorm package installed yet, the package is installed into
# the system with `apt-get install ./barnstorm_*.deb` and purged afterwards; otherwise (or with
# BARNSTORM_PACKAGE_INSTALL=scratch) it is unpacked into a scratch root with dpkg -x.
# The last screenshot is kept in BUILD_DIR/packaging-test/.
set -euo pipefail

build=$(cd "${1:?usage: test_package.sh BUILD_DIR [SOURCE_DIR]}" && pwd)
source_dir=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
app_id=io.github.barnstorm.Barnstorm
bound=60 # seconds allowed for any one thing to happen; generous for a loaded machine

scratch=$(mktemp -d "${TMPDIR:-/tmp}/barnstorm-package.XXXXXX")
artefacts=$build/packaging-test
mkdir -p "$artefacts"
xvfb_pid=""
game_pid=""
installed_in_system=0

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cleanup() {
  local status=$?
  set +e
  if [ -n "$game_pid" ]; then
    kill "$game_pid" 2>/dev/null
    local deadline=$((SECONDS + 10))
    while kill -0 "$game_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    kill -KILL "$game_pid" 2>/dev/null # SIGTERM does not end the title screen
    wait "$game_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  if [ "$installed_in_system" = 1 ]; then
    apt-get -o DPkg::Lock::Timeout=300 purge -y -q barnstorm >"$scratch/purge.log" 2>&1 ||
      { echo "could not remove the barnstorm package:" >&2; cat "$scratch/purge.log" >&2; status=1; }
  fi
  rm -rf "$scratch"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits until the command succeeds, at most $bound seconds. Usage: wait_for WHAT COMMAND...
wait_for() {
  local what=$1
  shift
  local deadline=$((SECONDS + bound))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "waited ${bound}s for $what"
    sleep 0.1
  done
}

# --- The package ----------------------------------------------------------------------------------
echo "== cpack"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  {
    cat "$scratch/cpack.log" >&2
    find "$scratch/out" -name '*Output.log' -exec tail -n 30 {} + >&2 2>/dev/null
    fail "cpack could not build the package"
  }
debs=("$scratch"/out/barnstorm_*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then fail "cpack made no single barnstorm_*.deb: ${debs[*]}"; fi
deb=${debs[0]}
echo "built $(basename "$deb")"

echo "== what the package declares"
dpkg-deb -f "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libvorbisfile3 libfontconfig1 fonts-ipafont-gothic; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
version=$(dpkg-deb -f "$deb" Version)

echo "== what the package holds"
dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '/$' | sort >"$scratch/contents"
expected=(
  ./usr/games/barnstorm ./usr/games/barnstorm-launcher
  "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml"
  ./usr/share/doc/barnstorm/copyright ./usr/share/doc/barnstorm/changelog.gz
  ./usr/share/man/man6/barnstorm.6.gz ./usr/share/man/man6/barnstorm-launcher.6.gz
)
for size in 16x16 32x32 48x48 64x64 128x128 256x256; do
  expected+=("./usr/share/icons/hicolor/$size/apps/barnstorm.png")
done
while IFS= read -r file; do
  expected+=("./usr/share/games/barnstorm/$file")
done < <(cd "$source_dir" && find data -type f)
for po in "$source_dir"/po/*.po; do # a catalogue for each translation, where gettext looks
  [ -e "$po" ] && expected+=("./usr/share/locale/$(basename "$po" .po)/LC_MESSAGES/barnstorm.mo")
done
printf '%s\n' "${expected[@]}" | sort >"$scratch/expected"
diff -u "$scratch/expected" "$scratch/contents" ||
  fail "the package holds other files than the game's (- missing, + unexpected)"

echo "== lintian"
# Any error or warning fails; info-level notes are printed for the record. An override, if one is
# ever needed, goes into the package with a comment that says why it is right for this package.
lintian --fail-on error,warning --display-info "$deb" >"$scratch/lintian.log" 2>&1 ||
  { cat "$scratch/lintian.log" >&2; fail "lintian finds errors or warnings in the package"; }
grep -v '^running with root privileges is not recommended!$' "$scratch/lintian.log" || true
! grep -Eq '^[EW]: ' "$scratch/lintian.log" || fail "lintian reports errors or warnings"

# Unpacked for the linters in every case, and as the installation when not installing into the system.
dpkg -x "$deb" "$scratch/root"

echo "== desktop-file-validate, appstreamcli validate"
desktop-file-validate "$scratch/root/usr/share/applications/$app_id.desktop" ||
  fail "desktop-file-validate rejects the .desktop file"
appstreamcli validate --pedantic --no-net "$scratch/root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli rejects the metainfo"
appstreamcli validate-tree --no-net "$scratch/root/usr" || fail "appstreamcli rejects the installed tree"
# The changelog's newest entry is this version, and the metainfo gives the same release its date.
changelog=$(zcat "$scratch/root/usr/share/doc/barnstorm/changelog.gz" | dpkg-parsechangelog -l - 2>&1) ||
  fail "dpkg-parsechangelog cannot read changelog.gz: $changelog"
[ "$(sed -n 's/^Version: //p' <<<"$changelog")" = "$version" ] ||
  fail "the changelog's newest entry is not version $version"
release_date=$(date -u -d "$(sed -n 's/^Date: //p' <<<"$changelog")" +%F)
grep -q "<release version=\"$version\" date=\"$release_date\"" \
  "$scratch/root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo has no release entry for version $version dated $release_date, as the changelog has"

# --- Installing it --------------------------------------------------------------------------------
mode=${BARNSTORM_PACKAGE_INSTALL:-auto}
if [ "$mode" = auto ]; then
  mode=scratch
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    if dpkg-query -W -f='${Status}' barnstorm 2>/dev/null | grep -q ' installed$'; then
      echo "a barnstorm package is already installed here: leaving it alone, testing from a scratch root"
    else
      mode=system
    fi
  fi
fi
if [ "$mode" = system ]; then
  echo "== apt-get install ./$(basename "$deb")"
  installed_in_system=1
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends \
    "$deb" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log" >&2; fail "apt-get could not install the package"; }
  tail -n 3 "$scratch/install.log"
  ! grep -E '^(W|E): ' "$scratch/install.log" || fail "apt-get warned while installing the package"
  [ "$(dpkg-query -W -f='${Status} ${Version}' barnstorm)" = "install ok installed $version" ] ||
    fail "dpkg does not list barnstorm $version as installed"
  prefix=/usr
else
  echo "== installed by dpkg -x into a scratch root"
  prefix=$scratch/root/usr
fi
[ -x "$prefix/games/barnstorm" ] || fail "no executable at $prefix/games/barnstorm"

# --- An X server of our own -------------------------------------------------------------------------
# A 640x480 screen: the window, the game's size, covers it exactly, so the root window is the game.
# It never resets: else it would start over as the xdpyinfo that found it ready leaves, and could
# drop the game connecting meanwhile.
for display_number in $(seq 140 199); do
  [ -e "/tmp/.X$display_number-lock" ] || [ -e "/tmp/.X11-unix/X$display_number" ] && continue
  Xvfb ":$display_number" -screen 0 640x480x24 -nolisten tcp -noreset >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  deadline=$((SECONDS + bound))
  until xdpyinfo -display ":$display_number" >/dev/null 2>&1; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      kill "$xvfb_pid" 2>/dev/null || true
      wait "$xvfb_pid" 2>/dev/null || true
      xvfb_pid=""
      break # taken meanwhile by someone else, or not starting: try the next number
    fi
    sleep 0.1
  done
  [ -n "$xvfb_pid" ] && break
done
[ -n "$xvfb_pid" ] || { cat "$scratch/xvfb.log" >&2; fail "could not start Xvfb on any display from :140 to :199"; }
export DISPLAY=":$display_number"
echo "Xvfb on $DISPLAY"

game_running() { kill -0 "$game_pid" 2>/dev/null; }

game_window_shown() {
  game_running || fail "the game exited before showing its window (stderr: $(tail -n 5 "$scratch/game.err"))"
  xdotool search --onlyvisible --name '^DxLib$' >/dev/null 2>&1
}

# The title picture fills (70..570, 60..340) with many colours; a blank or black screen has one.
# Usage: title_shown SCREENSHOT.png
title_shown() {
  game_running || fail "the game exited before showing the title screen"
  # (xwd, not ImageMagick's import, which can hang against the game)
  xwd -silent -root 2>/dev/null | convert xwd:- "$1" 2>/dev/null || return 1
  local colours
  colours=$(convert "$1" -crop 500x280+70+60 +repage -format '%k' info:) || return 1
  [ "$colours" -gt 200 ]
}

# Presses Escape until the game has gone. Each press is held for half a second, so that the game,
# which reads the keys between frames, sees it however busy the machine is; and each press is let go
# again, because a key already down when the title screen starts waiting for a key (in the ten
# retraces after the picture is shown) must be released before a press counts. Sets game_status.
quit_with_escape() {
  local deadline=$((SECONDS + bound)) held
  xdotool mousemove 320 240
  while game_running; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the game did not quit on Escape"
    xdotool keydown Escape
    for held in 1 2 3 4 5; do
      game_running || break
      sleep 0.1
    done
    xdotool keyup Escape
    sleep 0.1
  done
  game_status=0
  wait "$game_pid" || game_status=$?
  game_pid=""
}

check_log() { # Log.txt
  local log=$1
  [ -s "$log" ] || fail "no Log.txt at $log"
  echo "--- $log"
  cat "$log"
  echo
  echo "---"
  grep -Eq '^[0-9:.]+ started$' "$log" || fail "Log.txt does not say the game started"
  grep -Eq '^[0-9:.]+ shut down$' "$log" || fail "Log.txt does not say the game shut down"
  ! grep -Eq '^[0-9:.]+ picture' "$log" || fail "Log.txt lists a picture that failed to load"
  ! grep -Eq '^[0-9:.]+ no font' "$log" || fail "Log.txt says no font was found"
}

# --- The installed game, started from a directory without data/ ------------------------------------
echo "== $prefix/games/barnstorm, started from an empty directory"
mkdir "$scratch/elsewhere"
(cd "$scratch/elsewhere" && exec "$prefix/games/barnstorm") >"$scratch/game.out" 2>"$scratch/game.err" &
game_pid=$!
wait_for "the game window" game_window_shown
wait_for "the title screen" title_shown "$artefacts/title-screen.png"
echo "the title screen shows (screenshot: $artefacts/title-screen.png)"
quit_with_escape
[ "$game_status" -eq 0 ] || fail "the game exited with $game_status after Escape"
check_log "$scratch/elsewhere/Log.txt"
[ ! -e "$scratch/elsewhere/data" ] || fail "the game made a data/ in its working directory"

# --- As the menu entry starts it ------------------------------------------------------------------
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$app_id.desktop")
command=$(sed -E 's/ ?%[fFuUdDnNickvm]//g' <<<"$exec_line")
echo "== Exec=$exec_line, with XDG_STATE_HOME in the scratch directory"
mkdir "$scratch/menu" "$scratch/state"
(cd "$scratch/menu" && XDG_STATE_HOME="$scratch/state" PATH="$prefix/games:$PATH" exec $command) \
  >"$scratch/game.out" 2>"$scratch/game.err" &
game_pid=$!
wait_for "the game window" game_window_shown
wait_for "the title screen" title_shown "$artefacts/title-screen-menu-entry.png"
quit_with_escape
[ "$game_status" -eq 0 ] || fail "the game started by the menu entry exited with $game_status after Escape"
check_log "$scratch/state/barnstorm/Log.txt"
[ ! -e "$scratch/menu/Log.txt" ] || fail "the menu entry's game wrote Log.txt into the directory it was started from"

echo "PASS: the package builds, installs ($mode), starts from anywhere and from its menu entry, and lints clean"
