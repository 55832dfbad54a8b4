#!/usr/bin/env bash
# Makes the store that vqpde keeps for all users of the computer: /var/lib/vqpde, owned by root and
# the administrators' group, setgid and group-writable, its files 0664. Every local user then reads
# what the administrators keep there (the job-accounting pane's account mode and the administrator
# settings, password included), and only the group's members can change it.
#
#   install-shared-store.sh [--group NAME] [--directory DIR]
#
# NAME is the build's administrators' group (VQPDE_ADMIN_GROUP, default lpadmin, the group CUPS
# already trusts with its printers). It must exist: a group made here could be one that other
# software trusts with more (on Ubuntu, sudo trusts "admin"). Run it again after changing the
# group: what is already stored is handed to the new group. cmake --install, the Debian package
# and scripts/setup.sh run it when run as root.
set -euo pipefail

group=lpadmin
directory=/var/lib/vqpde
usage() { sed -n '7p' "$0" | sed 's/^#  *//'; }
while (($#)); do
  case $1 in
    --group) group=${2-}; shift 2 || true ;;
    --directory) directory=${2-}; shift 2 || true ;;
    -h | --help) usage; exit 0 ;;
    *) echo "install-shared-store.sh: unknown argument \"$1\"; usage: $(usage)" >&2; exit 2 ;;
  esac
done

# The same rule the build applies to VQPDE_ADMIN_GROUP.
if ! [[ $group =~ ^[A-Za-z_][A-Za-z0-9_.-]*\$?$ ]] || ((${#group} > 32)); then
  echo "install-shared-store.sh: \"$group\" is not a group name (1 to 32 letters, digits, '_', '.' or '-')" >&2
  exit 2
fi
if [[ $directory != /* ]]; then
  echo "install-shared-store.sh: the directory must be an absolute path, not \"$directory\"" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "install-shared-store.sh: run it as root: $directory must belong to root and the group $group" >&2
  exit 1
fi

if ! getent group "$group" >/dev/null; then
  echo "install-shared-store.sh: there is no group $group; create it yourself (groupadd --system $group) or" \
    "name an existing one with --group" >&2
  exit 1
fi

for d in "$directory" "$directory/preferences" "$directory/preferences/ByHost" "$directory/credentials"; do
  # A link would hand some other directory to the group.
  if [ -L "$d" ] || { [ -e "$d" ] && [ ! -d "$d" ]; }; then
    echo "install-shared-store.sh: $d is not a directory" >&2
    exit 1
  fi
  mkdir -p "$d"
  chown root:"$group" "$d"
  chmod 2775 "$d"
done
# What an earlier install or another group left follows the same rule; links are left alone.
find "$directory" -xdev -mindepth 1 -type d -exec chgrp "$group" {} + -exec chmod 2775 {} +
find "$directory" -xdev -type f -exec chgrp "$group" {} + -exec chmod 0664 {} +
