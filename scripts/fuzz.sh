#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs them, all at once (one process,
# so one core, each; FUZZ_NICE=N runs them at that niceness), for the given number of seconds (default 600).
#   bash scripts/fuzz.sh [SECONDS] [picture|music|settings|catalogue|replay ...]
# Each target starts from its seeds in fuzz/corpus/<target>/ and grows its own corpus in
# build-fuzz/corpus/<target>/; a crashing input lands in build-fuzz/artifacts/<target>/ and the
# script exits 1. Keep such an input in tests/reliability/regressions/<target>/ once it is fixed:
# the unit tests load every file there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(picture music settings catalogue replay)

cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz-}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/reliability/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
pids=()
for target in "${targets[@]}"; do
  # Absolute paths: the targets work in a directory of their own.
  corpus=$root/build-fuzz/corpus/$target artifacts=$root/build-fuzz/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  echo "fuzz-$target: $seconds s, log in build-fuzz/fuzz-$target.log"
  nice -n "${FUZZ_NICE:-0}" ./build-fuzz/fuzz/fuzz-"$target" "$corpus" "$root/fuzz/corpus/$target" -max_total_time="$seconds" -timeout=30 \
    -max_len=20000 -print_final_stats=1 -artifact_prefix="$artifacts/" >"build-fuzz/fuzz-$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz-${targets[$i]}: no crash; $(grep -E 'stat::number_of_executed_units' "build-fuzz/fuzz-${targets[$i]}.log" | tr -s ' ')"
  else
    echo "fuzz-${targets[$i]}: FAILED, see build-fuzz/fuzz-${targets[$i]}.log and build-fuzz/artifacts/${targets[$i]}/" >&2
    tail -n 40 "build-fuzz/fuzz-${targets[$i]}.log" >&2
    status=1
  fi
done
exit $status
