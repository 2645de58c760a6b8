#!/bin/sh
# check_install.sh BUILD_DIR: a DESTDIR install holds the two programs and the two pages.
set -eu
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$1" --prefix /usr >/dev/null
found=$(cd "$dest" && find . -type f | sort)
expected="./usr/bin/kobic
./usr/bin/unkobic
./usr/share/man/man1/kobic.1
./usr/share/man/man1/unkobic.1"
if [ "$found" != "$expected" ]; then
  printf 'installed:\n%s\nexpected:\n%s\n' "$found" "$expected"
  exit 1
fi
"$dest/usr/bin/kobic" </dev/null | "$dest/usr/bin/unkobic" | cmp - /dev/null
