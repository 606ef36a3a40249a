#!/usr/bin/env bash
# The menu entry's launcher where it cannot use the state directory: the game still starts (here a
# stand-in that notes where it ran), and the one line the launcher says on stderr names the
# directories with what a terminal would act on escaped, as the game escapes a path: control bytes
# and invalid UTF-8 as \xNN, C1 controls and the bidirectional marks as \uNNNN, a backslash doubled,
# any other character (日本, 🐄) as it is.
#
#   test_launcher.sh SOURCE_DIR
set -euo pipefail

source_dir=$(cd "${1:?usage: test_launcher.sh SOURCE_DIR}" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/barnstorm-launcher.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The launcher as installed, beside a stand-in for the game.
mkdir "$scratch/bin"
cp "$source_dir/packaging/barnstorm-launcher" "$scratch/bin/"
cat >"$scratch/bin/barnstorm" <<'EOF'
#!/bin/sh
printf '%s' "$PWD" >"$RAN_IN"
EOF
chmod +x "$scratch/bin/barnstorm" "$scratch/bin/barnstorm-launcher"

# A name with every kind of byte the escaping is for, and what the message shows of it.
hostile=$'odd\e[2J\e]0;title\a\u202eevil\u2066\u200f\xc2\x9b\xff\xc0\x80\xed\xa0\x80\\tab\there\nline 日本🐄\xe6\x97'
shown='odd\x1b[2J\x1b]0;title\x07\u202eevil\u2066\u200f\u009b\xff\xc0\x80\xed\xa0\x80\\tab\x09here\x0aline 日本🐄\xe6\x97'

mkdir "$scratch/$hostile" "$scratch/tmp-$hostile"
echo "not a directory" >"$scratch/$hostile/statefile"
mkdir -p "$scratch/home-$hostile/.local"
echo "not a directory" >"$scratch/home-$hostile/.local/state"

# Runs the launcher from directory FROM with the environment ENV... (env's arguments), and checks
# that the game ran in directory RAN and that stderr is the line EXPECTED, where a * (in either)
# stands for mktemp's letters after "barnstorm.". Usage: launch NAME FROM RAN EXPECTED ENV...
launch() {
  local name=$1 from=$2 ran=$3 expected=$4 failures_before=$failures
  shift 4
  rm -f "$scratch/ran-in"
  (cd "$from" && exec env "$@" RAN_IN="$scratch/ran-in" "$scratch/bin/barnstorm-launcher") \
    2>"$scratch/stderr" || { fail "$name: the launcher failed: $(cat "$scratch/stderr")"; return; }
  local said ran_in
  said=$(cat "$scratch/stderr")
  ran_in=$(cat "$scratch/ran-in" 2>/dev/null) || { fail "$name: the game did not start"; return; }
  if [[ $ran == */barnstorm.\* ]]; then
    [[ $ran_in == "${ran%\*}"?????? ]] || fail "$name: the game ran in $(printf '%q' "$ran_in")"
  else
    [ "$ran_in" = "$ran" ] || fail "$name: the game ran in $(printf '%q' "$ran_in")"
  fi
  [ "$(wc -l <"$scratch/stderr")" -eq 1 ] || fail "$name: not one line on stderr: $(printf '%q' "$said")"
  if LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$scratch/stderr"; then
    fail "$name: a control byte reached stderr raw: $(printf '%q' "$said")"
  fi
  local pattern=${expected//\\/\\\\}
  pattern=${pattern//\[/\\[}
  pattern=${pattern//\?/\\?}
  # shellcheck disable=SC2053 # a glob on purpose
  [[ $said == $pattern ]] || fail "$name: stderr says $(printf '%q' "$said")"$'\n'"  expected $expected"
  [ "$failures" -gt "$failures_before" ] || echo "ok: $name"
}

launch "XDG_STATE_HOME a file under a hostile name, TMPDIR usable" "$scratch" "$scratch/tmp-$hostile/barnstorm.*" \
  "barnstorm-launcher: cannot use $scratch/$shown/statefile/barnstorm; the game runs in $scratch/tmp-$shown/barnstorm.* and its Log.txt is there" \
  XDG_STATE_HOME="$scratch/$hostile/statefile" TMPDIR="$scratch/tmp-$hostile"

launch "no temporary directory either: the hostile working directory named" "$scratch/$hostile" "$scratch/$hostile" \
  "barnstorm-launcher: cannot use $scratch/$shown/statefile/barnstorm; the game runs in $scratch/$shown and its Log.txt is there" \
  XDG_STATE_HOME="$scratch/$hostile/statefile" TMPDIR="$scratch/$hostile/statefile"

launch "the default under a hostile HOME" "$scratch" "$scratch/tmp-$hostile/barnstorm.*" \
  "barnstorm-launcher: cannot use $scratch/home-$shown/.local/state/barnstorm; the game runs in $scratch/tmp-$shown/barnstorm.* and its Log.txt is there" \
  -u XDG_STATE_HOME HOME="$scratch/home-$hostile" TMPDIR="$scratch/tmp-$hostile"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "PASS: the launcher's message escapes what came from outside"
