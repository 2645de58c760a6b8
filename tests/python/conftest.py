"""What the kobic module's tests share: the worked bytes of docs/format.md, in
its notation, and inputs of every kind."""

from __future__ import annotations

import os
import random
import re
from pathlib import Path
from typing import List, Tuple

import pytest

SOURCE_DIR = Path(__file__).resolve().parents[2]
HEADER = bytes.fromhex("CB CF C2 C9 C3 B0 AE B1")


def parse_notation(text: str) -> bytes:
    """'41 42', '41*255' (255 bytes 41), '00..7E' (00, 01, ... 7E)."""
    out = bytearray()
    for word in text.split():
        if "*" in word:
            value, count = word.split("*")
            out += bytes([int(value, 16)]) * int(count)
        elif ".." in word:
            first, last = word.split("..")
            out += bytes(range(int(first, 16), int(last, 16) + 1))
        else:
            out.append(int(word, 16))
    return bytes(out)


def worked_rows() -> List[Tuple[str, bytes, bytes]]:
    """The rows of the document's "Worked bytes" table: why, input, packets."""
    rows = []
    in_section = False
    for line in (SOURCE_DIR / "docs" / "format.md").read_text(encoding="utf-8").splitlines():
        if line.startswith("## "):
            in_section = line == "## Worked bytes"
        if not in_section or not line.startswith("| `"):
            continue
        codes = re.findall(r"`([^`]*)`", line)
        why = line.rsplit("|", 2)[1].strip()
        rows.append((why, parse_notation(codes[0]), parse_notation(codes[1])))
    assert len(rows) >= 10, "docs/format.md: the worked bytes table was not found"
    return rows


def sample_inputs() -> List[Tuple[str, bytes]]:
    """Inputs of each kind the codec tells apart, sized across block edges."""
    rng = random.Random(29)
    text = (SOURCE_DIR / "docs" / "format.md").read_bytes()
    sparse = bytearray(70000)
    for _ in range(40):
        at = rng.randrange(len(sparse) - 300)
        sparse[at : at + rng.randrange(1, 300)] = rng.randbytes(rng.randrange(1, 300))[: len(sparse) - at]
    return [
        ("empty", b""),
        ("one byte", b"x"),
        ("511 zeros", bytes(511)),
        ("513 zeros", bytes(513)),
        ("text", text),
        ("random", rng.randbytes(50001)),
        ("worst", b"\x78\x79\x79" * 20000),
        ("sparse", bytes(sparse)),
        ("runs of every length", b"".join(bytes([n % 256]) * n for n in range(1, 300))),
    ]


def program_environment() -> dict:
    """The environment for the kobic program: without the sanitizer runtime
    that a sanitizer build preloads into Python, which the program links itself."""
    return {name: value for name, value in os.environ.items() if name != "LD_PRELOAD"}


@pytest.fixture(scope="session")
def program() -> str:
    path = os.environ.get("KOBIC_PROGRAM")
    if not path:
        pytest.skip("KOBIC_PROGRAM names the built kobic program (ctest sets it)")
    return path
