#!/bin/sh
# check_exports.sh LIBRARY SYMBOLS_FILE [NEEDED...]: the shared library's soname
# is the one the symbols file names, it exports exactly the symbols listed there
# (name and version node), and it needs exactly the libraries NEEDED, when they
# are given. So a change of the library's face shows here, and is made on
# purpose, in the list too.
set -eu
library=$1
symbols=$2
shift 2
command -v readelf >/dev/null || { echo "readelf not found (apt-get install binutils)"; exit 1; }
soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
listed_soname=$(head -n 1 "$symbols" | cut -d' ' -f1)
[ "$soname" = "$listed_soname" ] || { echo "soname $soname, the symbols file says $listed_soname"; exit 1; }
# glibc's dynamic loader counts as the C library's: on ARM it holds the stack
# protector's guard, which the library's functions read.
if [ $# -gt 0 ]; then
  needed=$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v '^ld-linux' | tr '\n' ' ')
  [ "$needed" = "$* " ] || { echo "needs $needed, not $* alone"; exit 1; }
fi
# Defined global symbols, as NAME@VERSION; a version node's own symbol has no @.
exported=$(readelf --dyn-syms -W "$library" |
  awk '$7 != "UND" && ($5 == "GLOBAL" || $5 == "WEAK") { s = $8; sub(/@@/, "@", s); if (s !~ /@/) s = s "@" s; print s }' | sort)
listed=$(sed -n 's/^ \([^ ]*\) .*/\1/p' "$symbols" | sort)
if [ "$exported" != "$listed" ]; then
  echo "exported:"; echo "$exported"; echo "listed in $symbols:"; echo "$listed"
  exit 1
fi
echo "$(echo "$exported" | wc -l) symbols, as listed"
