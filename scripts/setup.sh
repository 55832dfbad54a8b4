#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the samples need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
  libcups2-dev libplist-dev libpugixml-dev libsecret-1-dev libglib2.0-dev libsodium-dev zlib1g-dev
  nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
  dbus dbus-x11 gnome-keyring libsecret-tools
  openprinting-ppds cups-common
  libgtk-3-dev xdg-utils desktop-file-utils
  xvfb xdotool xclip imagemagick openbox xterm at-spi2-core libatspi2.0-dev libx11-dev fonts-noto-cjk
  cups-daemon cups-client iproute2
  # A real print: the backends (socket, ipp, lpd), the filters that take PDF, and the package checks.
  cups cups-filters lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "setup.sh: these packages are missing and installing them needs root or sudo: ${missing[*]}" >&2
      exit 1
    fi
    sudo_cmd=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  # Another package run (an unattended upgrade, a second setup) holds dpkg's lock for a while;
  # wait for it instead of failing.
  apt=(apt-get -o DPkg::Lock::Timeout=600)
  "${sudo_cmd[@]}" "${apt[@]}" update -qq
  "${sudo_cmd[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# The store shared by all users of the computer belongs to root and the administrators' group, so
# only root can make it. One that is there already is left as it is: it may belong to the group
# of another build (install-shared-store.sh --group changes that).
if [ "$(id -u)" -eq 0 ] && [ ! -e /var/lib/vqpde ]; then
  bash "$(dirname "$0")/install-shared-store.sh" --group "${VQPDE_ADMIN_GROUP:-lpadmin}"
fi
