"""The module's face: help(kobic) documents every name, the stubs name what
the extension has, and the names follow the standard library's modules."""

from __future__ import annotations

import ast
import inspect
import pydoc
from pathlib import Path

import kobic
import kobic._kobic

PUBLIC = sorted(kobic.__all__)


def test_every_name_is_documented() -> None:
    text = pydoc.render_doc(kobic, renderer=pydoc.plaintext)
    assert set(PUBLIC) == {
        "KobicCompressor", "KobicDecompressor", "KobicError", "KobicFile", "compress", "decoded_size",
        "decompress", "open", "stream_version",
    }
    for name in PUBLIC:
        value = getattr(kobic, name)
        assert inspect.getdoc(value), name
        assert name in text, name
        for member, attribute in vars(value).items() if isinstance(value, type) else ():
            if not member.startswith("_") and callable(attribute) or isinstance(attribute, property):
                assert inspect.getdoc(getattr(value, member)), f"{name}.{member}"
    assert kobic.__doc__ and all(name in kobic.__doc__ for name in PUBLIC)
    assert "__version__" in kobic.__doc__


def test_signatures_read_as_the_standard_library_s() -> None:
    assert str(inspect.signature(kobic.compress)) == "(data, /)"
    assert str(inspect.signature(kobic.KobicDecompressor.decompress)) == "(self, /, data, max_length=-1)"
    assert list(inspect.signature(kobic.open).parameters) == ["file", "mode", "encoding", "errors", "newline"]


def test_the_stubs_name_what_the_extension_has() -> None:
    stub = ast.parse((Path(kobic.__file__).parent / "_kobic.pyi").read_text(encoding="utf-8"))
    names = {node.name for node in stub.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    names |= {node.target.id for node in stub.body if isinstance(node, ast.AnnAssign)
              and isinstance(node.target, ast.Name)}
    assert names == {name for name in vars(kobic._kobic) if not name.startswith("__") or name == "__version__"}
    assert (Path(kobic.__file__).parent / "py.typed").exists()
