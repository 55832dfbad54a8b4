#!/usr/bin/env bash
# Checks that the C++ lines a change touches follow .clang-format. The change is everything since
# VQPDE_FORMAT_BASE, by default since this branch left main; a renamed file counts only the lines
# that were edited, and lines between "// clang-format off" and "on" keep their hand layout.
# Prints what would have to change and fails when there is anything. Without history to compare
# with (a shallow clone and no VQPDE_FORMAT_BASE) it says so and checks nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

base=${VQPDE_FORMAT_BASE:-}
if [ -z "$base" ]; then
  for ref in main origin/main; do
    if git rev-parse -q --verify "$ref^{commit}" >/dev/null; then
      base=$(git merge-base HEAD "$ref" || true)
      break
    fi
  done
fi
if [ -z "$base" ]; then
  echo "format-check.sh: nothing checked: cannot tell where this branch left main (no main branch, or" \
    "a shallow clone); set VQPDE_FORMAT_BASE to the commit to compare with" >&2
  exit 0
fi
tool=$(command -v clang-format-diff || command -v clang-format-diff-14 || true)
if [ -z "$tool" ]; then
  echo "format-check.sh: clang-format-diff is missing; scripts/setup.sh installs it" >&2
  exit 2
fi

changes=$(git diff -M -U0 --no-color "$base" -- '*.cpp' '*.h' | "$tool" -p1)
if [ -n "$changes" ]; then
  printf '%s\n' "$changes"
  echo "format-check.sh: the lines above do not follow .clang-format; to format them:" >&2
  echo "  git diff -M -U0 $base -- '*.cpp' '*.h' | $(basename "$tool") -p1 -i" >&2
  exit 1
fi
