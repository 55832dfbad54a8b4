#!/usr/bin/env bash
# Makes the store that vqpde keeps for all users of the computer: /var/lib/vqpde, owned by root and
# the administrators' group, setgid and group-writable, its files 0664 (its locks 0660). Every local user then reads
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

# Root works in folders the group can write, so no name it looks at may change under it: the
# folder above the store must be root's alone, and every folder of the store loses the group's
# write bit before anything in it is looked at, getting it back only once all in it is done. A
# link, or a file with more than one name (it may be another file's), is left alone; a link where
# one of the store's own folders belongs stops the step.
parent=$(dirname -- "$directory")
if ! [ -d "$parent" ] || [ "$(stat -L -c %u -- "$parent")" -ne 0 ] || (($(stat -L -c '0%a' -- "$parent") & 022)); then
  echo "install-shared-store.sh: $parent must be a directory only root can write" >&2
  exit 1
fi
declare -A required=(["$directory"]="preferences credentials" ["$directory/preferences"]="ByHost")
device=

# One folder of the store: checked and made while its parent is closed to the group.
prepare() {
  if [ -L "$1" ] || { [ -e "$1" ] && [ ! -d "$1" ]; }; then
    echo "install-shared-store.sh: $1 is not a directory" >&2
    exit 1
  fi
  [ -d "$1" ] || mkdir -m 0755 -- "$1"
}

walk() {
  local d=$1 entry name
  chown root:"$group" -- "$d"
  chmod 2755 -- "$d"
  for name in ${required[$d]-}; do prepare "$d/$name"; done
  for entry in "$d"/* "$d"/.[!.]* "$d"/..?*; do
    [ -L "$entry" ] && continue
    if [ -d "$entry" ]; then
      # Another file system mounted inside is not the store's.
      [ "$(stat -c %d -- "$entry")" = "$device" ] && walk "$entry"
    elif [ -f "$entry" ] && [ "$(stat -c %h -- "$entry")" -eq 1 ]; then
      chgrp -- "$group" "$entry"
      # A lock others could open they could hold, and stall every save of the group's members.
      case $entry in
        *.lock) chmod 0660 -- "$entry" ;;
        *) chmod 0664 -- "$entry" ;;
      esac
    fi
  done
  chmod 2775 -- "$d"
}

prepare "$directory"
device=$(stat -c %d -- "$directory")
walk "$directory"
