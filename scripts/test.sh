#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test, then each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${VQPDE_FUZZ_SECONDS:-30}
# libFuzzer reads anything else as 0, which means no limit at all.
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((10#$seconds == 0)); then
  echo "test.sh: VQPDE_FUZZ_SECONDS must be a whole number of seconds above 0, not \"$seconds\"" >&2
  exit 2
fi
seconds=$((10#$seconds))

bash scripts/setup.sh
bash scripts/format-check.sh
jobs=$(nproc)

cmake --preset asan
cmake --build --preset asan -j "$jobs"
# The whole suite runs inside a D-Bus session with a real keyring, for the Secret Service tests.
bash scripts/with-keyring.sh ctest --preset asan -j "$jobs"

if compgen -G "fuzz/*.cpp" > /dev/null; then
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$jobs"
  # libcups leaks a few bytes on some malformed PPDs (a second *CustomPageSize, for one); ours
  # must still be clean.
  export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  for target in build/fuzz/fuzz/fuzz_*; do
    name=$(basename "$target")
    name=${name#fuzz_}
    echo "fuzzing $name for ${seconds}s"
    corpus=$(mktemp -d)
    log=$(mktemp)
    # New inputs go to a scratch directory; the seeds under fuzz/corpus/ are only read. Inputs may
    # be long enough to reach every reader's depth limit.
    seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
    # The entropic schedule spends most of its time weighing features when a target reaches the
    # whole bundle; the plain schedule runs several times as many inputs in the same time.
    options=(-max_total_time="$seconds" -max_len=65536 -timeout=10 -entropic=0 -print_final_stats=1
      -artifact_prefix=build/fuzz/)
    [ -f "fuzz/$name.dict" ] && options+=(-dict="fuzz/$name.dict")
    # A finding is kept in the build tree, not the source tree, and shown in full.
    if ! "$target" "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
      cat "$log"
      rm -rf "$corpus" "$log"
      echo "test.sh: fuzz_$name found a fault; the input that shows it is in build/fuzz/" >&2
      exit 1
    fi
    # Runs, runs per second, new inputs, the slowest input and the peak memory.
    tail -n 5 "$log"
    rm -rf "$corpus" "$log"
  done
fi
