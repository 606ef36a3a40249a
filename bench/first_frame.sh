# Sourced by the start-up benchmarks: first_frame_after_start waits for the game started in the
# working directory to log its first frame, and sets shown to that frame's time (seconds after the
# epoch; empty when it never came). The wait starts no process of its own (a grep and a sleep every few
# milliseconds would take a busy machine's CPU from the game being timed): the shell's own read, and a
# read with a time-out on a pipe nobody writes to as the pause.
exec {first_frame_nap}<> <(:)
first_frame_after_start() {
  local tries line
  shown=""
  for ((tries = 0; tries < 500 && ${#shown} == 0; ++tries)); do
    read -r -t 0.02 -u "$first_frame_nap" || true
    [ -e Log.txt ] || continue
    while IFS= read -r line; do
      case $line in *"first frame presented at "*) shown=${line##*presented at }; shown=${shown%% s*} ;; esac
    done <Log.txt
  done
}
