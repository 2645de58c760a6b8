#!/bin/sh
# check_install.sh BUILD_DIR [EMULATOR...]: a DESTDIR install holds the two programs
# and the two pages, and the programs run (through the emulator, when one is given).
set -eu
build=$1
shift
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
found=$(cd "$dest" && find . -type f | sort)
expected="./usr/bin/kobic
./usr/bin/unkobic
./usr/share/man/man1/kobic.1
./usr/share/man/man1/unkobic.1"
if [ "$found" != "$expected" ]; then
  printf 'installed:\n%s\nexpected:\n%s\n' "$found" "$expected"
  exit 1
fi
"$@" "$dest/usr/bin/kobic" </dev/null | "$@" "$dest/usr/bin/unkobic" | cmp - /dev/null
