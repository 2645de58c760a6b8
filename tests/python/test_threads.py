"""Many threads at once, each with objects of its own, and one object shared."""

from __future__ import annotations

import random
import threading
from concurrent.futures import ThreadPoolExecutor

import kobic
from conftest import sample_inputs

INPUTS = [data for _, data in sample_inputs()] + [bytes(1 << 20), b"\x78\x79\x79" * 300000]


def work(seed: int) -> bool:
    rng = random.Random(seed)
    for _ in range(4):
        data = rng.choice(INPUTS)
        stream = kobic.compress(data)
        if kobic.decompress(stream) != data:
            return False
        compressor, decompressor = kobic.KobicCompressor(), kobic.KobicDecompressor()
        at, made = 0, bytearray()
        while at < len(data):
            n = rng.randrange(1, 70000)
            made += compressor.compress(data[at : at + n])
            at += n
        made += compressor.flush()
        if bytes(made) != stream:
            return False
        out = decompressor.decompress(stream, rng.randrange(1, 1 << 16))
        while not decompressor.needs_input:
            out += decompressor.decompress(b"", rng.randrange(1, 1 << 16))
        if out + decompressor.flush() != data:
            return False
    return True


def test_many_threads() -> None:
    with ThreadPoolExecutor(max_workers=16) as pool:
        assert all(pool.map(work, range(64)))


def test_one_compressor_shared() -> None:
    # Each call takes the object's lock: the pieces go in some order, whole.
    compressor = kobic.KobicCompressor()
    pieces = [bytes([n]) * 512 for n in range(64)]
    out = []
    lock = threading.Lock()

    def give(piece: bytes) -> None:
        made = compressor.compress(piece)
        with lock:
            out.append((piece, made))

    threads = [threading.Thread(target=give, args=(p,)) for p in pieces]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert compressor.flush() == b"" and len(out) == 64
    # Whatever the order, each call gave its own block's packets whole, and the
    # first to run the header before them.
    header = kobic.compress(b"")
    made = [m for _, m in out]
    assert sum(m.startswith(header) for m in made) == 1
    packets = sorted(m[len(header):] if m.startswith(header) else m for m in made)
    assert packets == sorted(kobic.compress(piece)[len(header):] for piece in pieces)
