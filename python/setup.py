"""The extension kobic._kobic, built against the installed libkobic: its
compiler and linker flags from `pkg-config kobic` (PKG_CONFIG_PATH finds one
under another prefix), or plain -lkobic where pkg-config is missing; and the
package's version is that library's."""

from __future__ import annotations

import shlex
import shutil
import subprocess
from typing import Dict, List

from setuptools import Extension, setup


def pkg_config(*args: str) -> str:
    return subprocess.run(["pkg-config", *args, "kobic"], check=True, stdout=subprocess.PIPE, text=True).stdout.strip()


def build_flags() -> Dict[str, List[str]]:
    if shutil.which("pkg-config") is None:
        return {"libraries": ["kobic"]}
    try:
        flags = shlex.split(pkg_config("--cflags", "--libs"))
    except subprocess.CalledProcessError:
        raise SystemExit("pkg-config finds no kobic: install libkobic first (see the README), "
                         "or name its pkgconfig folder in PKG_CONFIG_PATH")
    return {
        "include_dirs": [f[2:] for f in flags if f.startswith("-I")],
        "library_dirs": [f[2:] for f in flags if f.startswith("-L")],
        "libraries": [f[2:] for f in flags if f.startswith("-l")],
    }


def version() -> str:
    if shutil.which("pkg-config") is not None:
        try:
            return pkg_config("--modversion")
        except subprocess.CalledProcessError:
            pass
    return "0"


setup(
    version=version(),
    ext_modules=[
        Extension(
            "kobic._kobic",
            sources=["_kobic.c", "oneshot.c", "stream.c", "compressor.c", "decompressor.c"],
            depends=["module.h"],
            **build_flags(),
        )
    ],
)
