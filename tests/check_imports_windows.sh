#!/bin/sh
# check_imports_windows.sh OBJDUMP FILE...: each program or DLL loads only
# DLLs that every Windows has: none of the compiler's (its C++ runtime, its
# support library, its threads), which the build links in.
set -eu
objdump=$1
shift
command -v "$objdump" >/dev/null || { echo "$objdump not found (apt-get install binutils-mingw-w64-x86-64)"; exit 1; }
for file in "$@"; do
  for dll in $("$objdump" -p "$file" | sed -n 's/^\tDLL Name: //p'); do
    case $(echo "$dll" | tr 'A-Z' 'a-z') in
      kernel32.dll | msvcrt.dll | shell32.dll | bcrypt.dll) ;;
      *) echo "$file loads $dll"; exit 1 ;;
    esac
  done
done
echo "only system DLLs"
