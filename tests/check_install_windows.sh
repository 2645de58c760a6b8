#!/bin/sh
# check_install_windows.sh BUILD_DIR EMULATOR...: an install for Windows holds
# the two programs and kobic.dll; the import and static libraries, the
# header, the pkg-config and CMake files; the README, changelog, copyright,
# format description, the example program and the three manual pages as
# text; kobic.pc finds its prefix from its own folder; and the installed
# programs run, under the emulator.
set -eu
build=$1
shift
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /kobic >/dev/null
# The CMake targets' file for the build type is named after it.
found=$(cd "$dest" && find . ! -type d | sed 's/kobicTargets-[a-z]*[.]cmake$/kobicTargets-BUILDTYPE.cmake/' | LC_ALL=C sort)
expected=$(LC_ALL=C sort <<END
./kobic/bin/kobic.exe
./kobic/bin/unkobic.exe
./kobic/bin/kobic.dll
./kobic/lib/libkobic.dll.a
./kobic/lib/libkobic.a
./kobic/include/kobic.h
./kobic/lib/pkgconfig/kobic.pc
./kobic/lib/cmake/kobic/kobicConfig.cmake
./kobic/lib/cmake/kobic/kobicConfigVersion.cmake
./kobic/lib/cmake/kobic/kobicTargets.cmake
./kobic/lib/cmake/kobic/kobicTargets-BUILDTYPE.cmake
./kobic/share/doc/kobic/README.md
./kobic/share/doc/kobic/copyright
./kobic/share/doc/kobic/CHANGELOG.md
./kobic/share/doc/kobic/examples/kobic_cat.c
./kobic/share/doc/kobic/examples/CMakeLists.txt
./kobic/share/doc/kobic/format.md
./kobic/share/doc/kobic/kobic.1.txt
./kobic/share/doc/kobic/unkobic.1.txt
./kobic/share/doc/kobic/kobic.3.txt
END
)
if [ "$found" != "$expected" ]; then
  printf 'installed:\n%s\nexpected:\n%s\n' "$found" "$expected"
  exit 1
fi
# The pages are plain text: no backspace and no escape sequence.
! grep -l "$(printf '[\b\033]')" "$dest"/kobic/share/doc/kobic/*.txt || { echo "a page is not plain text"; exit 1; }
grep -qx 'prefix=${pcfiledir}/../..' "$dest/kobic/lib/pkgconfig/kobic.pc" || { echo "kobic.pc names a fixed prefix"; exit 1; }
printf 'AB\r\n\032' >"$dest/in"
"$@" "$dest/kobic/bin/kobic.exe" <"$dest/in" | "$@" "$dest/kobic/bin/unkobic.exe" | cmp - "$dest/in"
