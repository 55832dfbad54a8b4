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
  for target in build/fuzz/fuzz/fuzz_*; do
    echo "fuzzing $(basename "$target") for ${seconds}s"
    corpus=$(mktemp -d)
    log=$(mktemp)
    # A finding is kept in the build tree, not the source tree, and shown in full.
    if ! "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix=build/fuzz/ \
      "$corpus" >"$log" 2>&1; then
      cat "$log"
      rm -rf "$corpus" "$log"
      echo "test.sh: $(basename "$target") found a fault; the input that shows it is in build/fuzz/" >&2
      exit 1
    fi
    tail -n 3 "$log"
    rm -rf "$corpus" "$log"
  done
fi
