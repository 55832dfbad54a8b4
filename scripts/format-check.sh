#!/usr/bin/env bash
# Checks that every C and C++ file of the tree follows .clang-format. Lines between
# "// clang-format off" and "on" keep their hand layout. Prints the files that would change and
# fails when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."

tool=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$tool" ]; then
  echo "format-check.sh: clang-format is missing; scripts/setup.sh installs it" >&2
  exit 2
fi

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.c')
unformatted=()
for file in "${files[@]}"; do
  if ! "$tool" --style=file --dry-run --Werror "$file" >/dev/null 2>&1; then unformatted+=("$file"); fi
done
if ((${#unformatted[@]})); then
  printf '  %s\n' "${unformatted[@]}"
  echo "format-check.sh: the files above do not follow .clang-format; to format them:" >&2
  echo "  $(basename "$tool") -i <file>..." >&2
  exit 1
fi
