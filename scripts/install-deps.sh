#!/bin/bash
# Installs the missing Debian packages of the lists named: build (building and
# running the suite, scripts/packages-build.txt) and test (its tests and the
# developers' scripts, scripts/packages-test.txt); both when none is named.
# As root it uses apt-get; otherwise it prints the one command to run.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
lists=("$@")
[ ${#lists[@]} -eq 0 ] && lists=(build test)
wanted=()
for list in "${lists[@]}"; do
  file="$here/packages-$list.txt"
  if [ ! -f "$file" ]; then
    echo "install-deps.sh: no list of packages named \"$list\" (build or test)" >&2
    exit 2
  fi
  mapfile -t -O "${#wanted[@]}" wanted < <(grep -v '^\s*#' "$file" | sed '/^\s*$/d')
done
missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Run:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
