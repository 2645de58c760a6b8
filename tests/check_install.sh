#!/bin/sh
# check_install.sh BUILD_DIR [EMULATOR...]: a DESTDIR install holds the two programs,
# their two compressed pages, and the copyright, changelog and format description,
# and the programs run (through the emulator, when one is given).
set -eu
build=$1
shift
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
found=$(cd "$dest" && find . -type f | sort)
expected="./usr/bin/kobic
./usr/bin/unkobic
./usr/share/doc/kobic/changelog.gz
./usr/share/doc/kobic/copyright
./usr/share/doc/kobic/format.md
./usr/share/man/man1/kobic.1.gz
./usr/share/man/man1/unkobic.1.gz"
if [ "$found" != "$expected" ]; then
  printf 'installed:\n%s\nexpected:\n%s\n' "$found" "$expected"
  exit 1
fi
"$@" "$dest/usr/bin/kobic" </dev/null | "$@" "$dest/usr/bin/unkobic" | cmp - /dev/null
