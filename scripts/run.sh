#!/usr/bin/env bash
# Installs what is missing, builds the default preset and plays the print dialog once: the
# shipped sample PPD, both panes, and a sample script (samples/secure-print.script.json, a secure
# print job, unless another is given). Further arguments go to pdehost; a script for the panes
# loaded: scripts/run.sh samples/account-typed.script.json --panes jba --format cups
set -euo pipefail
cd "$(dirname "$0")/.."

# Standard output carries pdehost's result only; setting up and building report on standard error.
bash scripts/setup.sh >&2
cmake --preset default >&2
cmake --build --preset default -j "$(nproc)" >&2

script=samples/secure-print.script.json
if (($#)) && [[ $1 != -* ]]; then
  script=$1
  shift
fi
# The panes remember what was typed, and a script types into the fields as it finds them: on the
# user's own stores a second run would add to what the first left. So each run starts from empty
# stores of its own, unless --store names the ones to keep.
store=()
if [[ " $* " != *" --store "* && " $* " != *" --store="* ]]; then
  sandbox=$(mktemp -d)
  trap 'rm -rf "$sandbox"' EXIT
  store=(--store "$sandbox")
fi
status=0
build/default/bin/pdehost --ppd samples/VQZOffice.ppd --script "$script" "${store[@]}" "$@" || status=$?
case $status in
  0) echo "pdehost: printed" >&2 ;;
  1) echo "pdehost: the dialog ended without printing" >&2 ;;
esac
exit "$status"
