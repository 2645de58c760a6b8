#!/bin/sh
# pip_install.sh BUILD_DIR SOURCE_DIR PYTHON: as a Python user outside Debian's
# packages would: libkobic installed under a prefix of its own, then the
# checkout's python/ folder installed by pip into a virtual environment,
# offline, with the setuptools the system has; and a tree round-trips through
# tarfile and kobic.open there.
set -eu
build=$1
source=$2
python=$3
"$python" -m pip --version >/dev/null 2>&1 || { echo "pip not found for $python (apt-get install python3-pip)"; exit 1; }
"$python" -c 'import ensurepip' 2>/dev/null || { echo "venv not usable for $python (apt-get install python3-venv)"; exit 1; }
"$python" -c 'import setuptools' 2>/dev/null || { echo "setuptools not found for $python (apt-get install python3-setuptools)"; exit 1; }
command -v pkg-config >/dev/null || { echo "pkg-config not found (apt-get install pkg-config)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
pc=$(find "$work/prefix" -name kobic.pc)
libdir=$(dirname "$(dirname "$pc")")
# A copy, as pip builds in the folder it is given.
cp -R "$source/python" "$work/python"
"$python" -m venv --system-site-packages "$work/venv"
PKG_CONFIG_PATH=$(dirname "$pc") PIP_NO_INDEX=1 PIP_NO_CACHE_DIR=1 PIP_DISABLE_PIP_VERSION_CHECK=1 \
  "$work/venv/bin/python" -m pip install -q --no-build-isolation "$work/python" >"$work/pip.log" 2>&1 ||
  { cat "$work/pip.log"; exit 1; }
mkdir -p "$work/tree/sub"
cp "$source/docs/format.md" "$work/tree/"
head -c 100000 /dev/zero >"$work/tree/sub/zeros"
cd "$work"
LD_LIBRARY_PATH=$libdir "$work/venv/bin/python" -c '
import kobic, tarfile, filecmp, sys
assert kobic.__file__.startswith(sys.prefix), kobic.__file__
with kobic.open("tree.tar.kob", "wb") as f, tarfile.open(fileobj=f, mode="w") as tar:
    tar.add("tree")
with kobic.open("tree.tar.kob") as f, tarfile.open(fileobj=f) as tar:
    tar.extractall("out")
assert filecmp.cmpfiles("tree", "out/tree", ["format.md", "sub/zeros"], shallow=False)[0] == ["format.md", "sub/zeros"]
import importlib.metadata
assert importlib.metadata.version("kobic") == kobic.__version__, importlib.metadata.version("kobic")
print("pip installed kobic", kobic.__version__, "into a virtual environment; a tree round-trips through tarfile")
'
