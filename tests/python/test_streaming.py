"""The streaming objects give the one-shot calls' bytes for any split."""

from __future__ import annotations

import random
from typing import List

import pytest

import kobic
from conftest import sample_inputs

INPUTS = sample_inputs()


def random_pieces(data: bytes, rng: random.Random, largest: int) -> List[bytes]:
    pieces, at = [], 0
    while at < len(data):
        n = rng.randrange(0, largest + 1)
        pieces.append(data[at : at + n])
        at += n
    return pieces


@pytest.mark.parametrize("name,data", INPUTS, ids=[i[0] for i in INPUTS])
def test_splits(name: str, data: bytes) -> None:
    rng = random.Random(name)
    stream = kobic.compress(data)
    for largest in (1, 7, 600, 5000, 1 << 16):
        compressor = kobic.KobicCompressor()
        pieces = [compressor.compress(piece) for piece in random_pieces(data, rng, largest)]
        assert b"".join(pieces) + compressor.flush() == stream
        # Given all at once, or limited to random amounts of output.
        decompressor = kobic.KobicDecompressor()
        assert decompressor.needs_input
        out = bytearray()
        for piece in random_pieces(stream, rng, largest):
            limit = rng.choice([-1, 0, 1, 100, 4096])
            chunk = decompressor.decompress(piece, limit)
            assert limit < 0 or len(chunk) <= limit
            out += chunk
            while not decompressor.needs_input:
                chunk = decompressor.decompress(b"", max_length=rng.choice([1, 300, 70000]))
                out += chunk
        assert not decompressor.eof
        out += decompressor.flush()
        assert decompressor.eof and not decompressor.needs_input
        assert bytes(out) == data


def test_buffers_of_every_kind() -> None:
    import array

    data = array.array("i", range(1000))
    assert kobic.compress(data) == kobic.compress(data.tobytes())
    assert kobic.compress(bytearray(b"xx")) == kobic.compress(memoryview(b"axxb")[1:3])
    stream = kobic.compress(data.tobytes())
    assert kobic.decompress(bytearray(stream)) == data.tobytes()
    assert kobic.decompress(memoryview(stream)) == data.tobytes()
    d = kobic.KobicDecompressor()
    assert d.decompress(data=memoryview(stream), max_length=-1) + d.flush() == data.tobytes()


def test_decompressor_keeps_input_back_and_gives_it_later() -> None:
    data = bytes(100000)
    stream = kobic.compress(data)
    d = kobic.KobicDecompressor()
    first = d.decompress(stream, 10)
    assert first == bytes(10) and not d.needs_input
    rest = bytearray()
    while not d.needs_input:
        rest += d.decompress(b"", 999)
    assert len(first) + len(rest) == len(data)
    assert d.flush() == b""
