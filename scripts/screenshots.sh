#!/usr/bin/env bash
# Photographs every window of the desktop dialog into docs/images/, as the accessibility test sees
# them on a private X server: the test checks each window (every control where the model puts
# it, inside its window, none overlapping) before it takes the picture.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j4 --target pdehost vqpde-agent test_desktop
mkdir -p docs/images
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
VQPDE_SCREENSHOT_DIR="$PWD/docs/images" build/asan/tests/test_desktop --gtest_filter='DesktopAccessibility.*:DesktopAgent.APersonAnswersAJobFromLpWithTheKeyboard' 2>/dev/null |
  grep -E '^\[ +(OK|FAILED|PASSED) +\]'
ls docs/images/*.png
