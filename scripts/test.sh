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
ctest_log=$(mktemp)
trap 'rm -f "$ctest_log"' EXIT
ctest_status=0
bash scripts/with-keyring.sh ctest --preset asan -j "$jobs" 2>&1 | tee "$ctest_log" || ctest_status=$?
# ctest's own tally ("100% tests passed, 0 tests failed out of 907"); a skipped test counts there
# as passed, so it is told apart.
total=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$ctest_log" | tail -n 1)
failed=$(sed -n 's/.* tests passed, \([0-9]*\) tests failed out of .*/\1/p' "$ctest_log" | tail -n 1)
skipped=$(sed -n '/^The following tests did not run:/,/^$/p' "$ctest_log" | grep -c '(Skipped)' || true)
tests="$((${total:-0} - ${failed:-0} - skipped)) tests passed, ${failed:-0} failed, $skipped skipped"
fuzzed=0
# The last line of every run: what ran and how it ended.
summary() { echo "test.sh: $tests; $fuzzed fuzz targets run for ${seconds}s each$1"; }
if ((ctest_status != 0)); then
  summary " (fuzzing not started: tests failed)"
  exit 1
fi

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
      summary ", fuzz_$name found a fault"
      exit 1
    fi
    fuzzed=$((fuzzed + 1))
    # Runs, runs per second, new inputs, the slowest input and the peak memory.
    tail -n 5 "$log"
    rm -rf "$corpus" "$log"
  done
fi
summary ", no findings"
