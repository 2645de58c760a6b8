#!/bin/sh
# check_mime.sh BUILD_DIR: the shared-mime-info entry that an install puts in
# share/mime/packages is read by update-mime-database without a complaint and
# gives application/x-kobic, for files named *.kob and for a header in either
# form: as kobic writes it (bit 7 set in each byte) and in plain ASCII.
set -eu
build=$1
command -v update-mime-database >/dev/null || { echo "update-mime-database not found (apt-get install shared-mime-info)"; exit 1; }
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr --component programs >/dev/null
mime=$dest/usr/share/mime
# Its search path is not asked about; anything else it says is a fault of the entry.
complaints=$(update-mime-database "$mime" 2>&1 | sed '/is not in the search path/,$d')
[ -z "$complaints" ] || { echo "update-mime-database: $complaints"; exit 1; }
[ -f "$mime/application/x-kobic.xml" ] || { echo "no application/x-kobic in the database"; exit 1; }
grep -qx '50:application/x-kobic:\*\.kob' "$mime/globs2" || { echo "no glob *.kob:"; cat "$mime/globs2"; exit 1; }
# The magic file, in hex: "[50:application/x-kobic]", then for each rule ">0=",
# the value's length in two bytes, and the value.
magic=$(od -An -tx1 -v "$mime/magic" | tr -d ' \n')
section=$(printf '[50:application/x-kobic]\n' | od -An -tx1 -v | tr -d ' \n')
for header in cbcfc2c9c3 4b4f424943; do
  case $magic in
    *"$section"*3e303d0005"$header"0a*) ;;
    *) echo "no magic for the header $header: $magic"; exit 1 ;;
  esac
done
echo "application/x-kobic: *.kob and both headers"
