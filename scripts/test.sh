#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test, then each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)

cmake --preset asan
cmake --build --preset asan -j "$jobs"
# The whole suite runs inside a D-Bus session with a real keyring, for the Secret Service tests.
bash scripts/with-keyring.sh ctest --preset asan -j "$jobs"

if compgen -G "fuzz/*.cpp" > /dev/null; then
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$jobs"
  seconds=${VQPDE_FUZZ_SECONDS:-30}
  for target in build/fuzz/fuzz/fuzz_*; do
    echo "fuzzing $(basename "$target") for ${seconds}s"
    corpus=$(mktemp -d)
    "$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" 2>&1 | tail -n 3
    rm -rf "$corpus"
  done
fi
