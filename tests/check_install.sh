#!/bin/sh
# check_install.sh BUILD_DIR LIBDIR RELEASE [EMULATOR...]: a DESTDIR install holds the
# two programs, their two compressed pages, the shared-mime-info entry, and the
# copyright, changelogs and format description; the library, its link,
# archive, header, pkg-config and CMake files, its page and the example, with a
# copyright and the changelogs for each of its two packages; with
# PYTHON_EXTENSION set (the extension's file name), the Python package and its
# documents; and the programs run (through the emulator, when one is given),
# and with PYTHON set (the interpreter the module was built for) the installed
# module imports and works.
set -eu
build=$1
libdir=$2
release=$3
shift 3
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
# The CMake targets' file for the build type is named after it.
found=$(cd "$dest" && find . ! -type d | sed 's/kobicTargets-[a-z]*[.]cmake$/kobicTargets-BUILDTYPE.cmake/' | LC_ALL=C sort)
expected=$(LC_ALL=C sort <<END
./usr/bin/kobic
./usr/bin/unkobic
./usr/share/doc/kobic/changelog.gz
./usr/share/doc/kobic/changelog.Debian.gz
./usr/share/mime/packages/kobic.xml
./usr/share/doc/kobic/copyright
./usr/share/doc/kobic/format.md
./usr/share/man/man1/kobic.1.gz
./usr/share/man/man1/unkobic.1.gz
./usr/$libdir/libkobic.so.$release
./usr/$libdir/libkobic.so.0
./usr/share/doc/libkobic0/changelog.gz
./usr/share/doc/libkobic0/changelog.Debian.gz
./usr/share/doc/libkobic0/copyright
./usr/$libdir/libkobic.so
./usr/$libdir/libkobic.a
./usr/include/kobic.h
./usr/$libdir/pkgconfig/kobic.pc
./usr/$libdir/cmake/kobic/kobicConfig.cmake
./usr/$libdir/cmake/kobic/kobicConfigVersion.cmake
./usr/$libdir/cmake/kobic/kobicTargets.cmake
./usr/$libdir/cmake/kobic/kobicTargets-BUILDTYPE.cmake
./usr/share/doc/libkobic-dev/changelog.gz
./usr/share/doc/libkobic-dev/changelog.Debian.gz
./usr/share/doc/libkobic-dev/examples/CMakeLists.txt
./usr/share/doc/libkobic-dev/examples/kobic_cat.c
./usr/share/doc/libkobic-dev/copyright
./usr/share/man/man3/kobic.3.gz
END
)
if [ -n "${PYTHON_EXTENSION:-}" ]; then
  expected=$(LC_ALL=C sort <<END
$expected
./usr/lib/python3/dist-packages/kobic/__init__.py
./usr/lib/python3/dist-packages/kobic/__main__.py
./usr/lib/python3/dist-packages/kobic/_file.py
./usr/lib/python3/dist-packages/kobic/_reader.py
./usr/lib/python3/dist-packages/kobic/$PYTHON_EXTENSION
./usr/lib/python3/dist-packages/kobic/_kobic.pyi
./usr/lib/python3/dist-packages/kobic/py.typed
./usr/share/doc/python3-kobic/changelog.gz
./usr/share/doc/python3-kobic/changelog.Debian.gz
./usr/share/doc/python3-kobic/copyright
END
)
fi
if [ "$found" != "$expected" ]; then
  printf 'installed:\n%s\nexpected:\n%s\n' "$found" "$expected"
  exit 1
fi
"$@" "$dest/usr/bin/kobic" </dev/null | "$@" "$dest/usr/bin/unkobic" | cmp - /dev/null
if [ -n "${PYTHON:-}" ]; then
  PYTHONPATH=$dest/usr/lib/python3/dist-packages LD_LIBRARY_PATH=$dest/usr/$libdir PYTHONDONTWRITEBYTECODE=1 "$PYTHON" -c '
import kobic
assert kobic.__file__.startswith("'"$dest"'"), kobic.__file__
assert kobic.decompress(kobic.compress(b"installed" * 99)) == b"installed" * 99'
fi
