"""Reference counts and memory stay level over many calls, errors included."""

from __future__ import annotations

import gc
import io
import sys
import tracemalloc
import warnings

import kobic

DATA = b"".join(bytes([n % 256]) * (n % 9) for n in range(3000))
STREAM = kobic.compress(DATA)
OTHER_VERSION = bytes.fromhex("CB CF C2 C9 C3 B1 AE B0 82 41")


def every_call() -> None:
    kobic.compress(DATA)
    kobic.decompress(STREAM)
    kobic.decoded_size(STREAM)
    kobic.stream_version(STREAM)
    for bad in (b"nope", STREAM[:-1]):
        try:
            kobic.decompress(bad)
        except (kobic.KobicError, EOFError):
            pass
    c = kobic.KobicCompressor()
    c.compress(DATA[:1000])
    c.compress(DATA[1000:])
    c.flush()
    try:
        c.flush()
    except ValueError:
        pass
    d = kobic.KobicDecompressor()
    d.decompress(STREAM[:100], 10)
    d.decompress(STREAM[100:], 10)  # joined with the held input
    d.decompress(b"", 10)
    d = kobic.KobicDecompressor()
    d.decompress(STREAM[:-1], 3)  # dropped while holding input
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        kobic.decompress(OTHER_VERSION)
    with kobic.KobicFile(io.BytesIO(STREAM)) as f:
        f.read(10)
        f.seek(0)
        f.read()
    with kobic.KobicFile(io.BytesIO(), "wb") as f:
        f.write(DATA)


def test_reference_counts_level() -> None:
    every_call()
    before = (sys.getrefcount(DATA), sys.getrefcount(STREAM), sys.getrefcount(kobic.KobicError))
    for _ in range(1000):
        every_call()
    assert (sys.getrefcount(DATA), sys.getrefcount(STREAM), sys.getrefcount(kobic.KobicError)) == before


def test_memory_level() -> None:
    for _ in range(100):
        every_call()
    gc.collect()
    tracemalloc.start()
    try:
        for _ in range(200):
            every_call()
        gc.collect()
        first, _ = tracemalloc.get_traced_memory()
        for _ in range(2000):
            every_call()
        gc.collect()
        last, _ = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    # A leak of even one small object a round would show as tens of KiB.
    assert last - first < 16 * 1024, (first, last)
