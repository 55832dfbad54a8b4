#!/usr/bin/env bash
# Runs a command inside a private D-Bus session that has a gnome-keyring-daemon with an unlocked
# default collection, so the credential store is tested against the real Secret Service. The
# keyring lives in a temporary directory and goes with the session; the user's own is never
# touched. Exports VQPDE_REQUIRE_SECRET_SERVICE=1: the Secret Service tests must run, not skip.
set -euo pipefail

if [ -z "${VQPDE_KEYRING_SESSION:-}" ]; then
  exec dbus-run-session -- env VQPDE_KEYRING_SESSION=1 bash "$0" "$@"
fi

home=$(mktemp -d)
mkdir -m 700 "$home/run" "$home/data"
printf 'vqpde-test' | XDG_DATA_HOME="$home/data" \
  gnome-keyring-daemon --foreground --unlock --components=secrets --control-directory="$home/run" \
  >"$home/env" 2>"$home/log" &
daemon=$!
trap 'kill "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true; rm -rf "$home"' EXIT

answers() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 100); do
  answers && break
  if ! kill -0 "$daemon" 2>/dev/null; then
    echo "with-keyring: gnome-keyring-daemon ended early:" >&2
    cat "$home/log" >&2
    exit 1
  fi
  sleep 0.1
done
if ! answers; then
  echo "with-keyring: gnome-keyring-daemon did not come up on the session bus" >&2
  exit 1
fi

export VQPDE_REQUIRE_SECRET_SERVICE=1
"$@"
