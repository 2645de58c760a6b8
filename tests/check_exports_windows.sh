#!/bin/sh
# check_exports_windows.sh OBJDUMP DLL SYMBOLS_FILE: the DLL exports exactly
# the functions the symbols file lists (by name; Windows has no version
# nodes), so that a change of the library's face shows here as on Linux.
set -eu
objdump=$1
dll=$2
symbols=$3
command -v "$objdump" >/dev/null || { echo "$objdump not found (apt-get install binutils-mingw-w64-x86-64)"; exit 1; }
exported=$("$objdump" -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\t\[ *[0-9]*\] //p' | sort)
listed=$(sed -n 's/^ \([^ @]*\)@[^ ]* .*/\1/p' "$symbols" | grep -v '^KOBIC_' | sort)
if [ "$exported" != "$listed" ]; then
  echo "exported:"; echo "$exported"; echo "listed in $symbols:"; echo "$listed"
  exit 1
fi
echo "$(echo "$exported" | wc -l) functions, as listed"
