#!/usr/bin/python3
"""python_bench.py BUILD [--mib N] [--rounds N] [--piece BYTES] [--inputs a,b]: the
module kobic beside libkobic's own calls, and beside lz4.frame and zstandard
doing the same work, on the inputs of bench/make_inputs, in one process.

For each input, every measurement runs once a round, in an order that rotates
from round to round, so that the machine's drift falls on all of them alike:
  one call    kobic.compress / kobic.decompress, and the C library's kobic_encode
              and kobic_decode (after kobic_decoded_size) into a new buffer;
  a file      KobicFile.write of the input in pieces to a file object that drops
              them, and KobicFile.readinto of a reused buffer from the stream in
              memory; and the C library's streaming calls in the same pieces;
and the same with lz4.frame (its default level, as `lz4 -1`) and zstandard
(level 1, as `zstd -1`), when they are there (python3-lz4, python3-zstandard).
Prints a Markdown table of medians: GB/s on the uncoded side, and the ratio of
the module's time to the C library's (1.00 is the library's speed).
"""

from __future__ import annotations

import argparse
import ctypes
import io
import statistics
import subprocess
import sys
import time
from pathlib import Path
from typing import Any, Callable, Dict, List, Optional

KINDS = ["text", "binary", "image", "sparse", "random", "worst"]


class Drop(io.RawIOBase):
    """A file that takes every write and keeps nothing."""

    def writable(self) -> bool:
        return True

    def write(self, b: Any) -> int:
        return len(b) if isinstance(b, (bytes, bytearray)) else memoryview(b).nbytes


def timed(call: Callable[[], Any]) -> float:
    """The call's time; its result is freed after, as the C loops free theirs."""
    start = time.perf_counter()
    result = call()
    elapsed = time.perf_counter() - start
    del result
    return elapsed


def write_pieces(open_file: Callable[[Any], Any], data: bytes, piece: int) -> Callable[[], None]:
    view = memoryview(data)

    def run() -> None:
        with open_file(Drop()) as f:
            for at in range(0, len(view), piece):
                f.write(view[at : at + piece])

    return run


def read_pieces(open_file: Callable[[Any], Any], stream: bytes, piece: int) -> Callable[[], None]:
    buffer = bytearray(piece)

    def run() -> None:
        with open_file(io.BytesIO(stream)) as f:
            while f.readinto(buffer):
                pass

    return run


def measurements(kobic: Any, loops: Any, data: bytes, piece: int) -> Dict[str, Callable[[], float]]:
    stream = kobic.compress(data)
    size = len(data)
    m: Dict[str, Callable[[], float]] = {
        "C encode": lambda: loops.kobic_loop_encode(data, size),
        "compress": lambda: timed(lambda: kobic.compress(data)),
        "C decode": lambda: loops.kobic_loop_decode(stream, len(stream)),
        "decompress": lambda: timed(lambda: kobic.decompress(stream)),
        "C encode stream": lambda: loops.kobic_loop_encode_stream(data, size, piece),
        "write": lambda: timed(write_pieces(lambda f: kobic.KobicFile(f, "wb"), data, piece)),
        "C decode stream": lambda: loops.kobic_loop_decode_stream(stream, len(stream), piece),
        "read": lambda: timed(read_pieces(lambda f: kobic.KobicFile(f, "rb"), stream, piece)),
    }
    try:
        import lz4.frame

        lz4_stream = lz4.frame.compress(data)
        m.update({
            "lz4 compress": lambda: timed(lambda: lz4.frame.compress(data)),
            "lz4 decompress": lambda: timed(lambda: lz4.frame.decompress(lz4_stream)),
            "lz4 write": lambda: timed(write_pieces(lambda f: lz4.frame.LZ4FrameFile(f, "wb"), data, piece)),
            "lz4 read": lambda: timed(read_pieces(lambda f: lz4.frame.LZ4FrameFile(f, "rb"), lz4_stream, piece)),
        })
    except ImportError:
        print("lz4.frame not found (apt-get install python3-lz4): left out", file=sys.stderr)
    try:
        import zstandard

        cctx, dctx = zstandard.ZstdCompressor(level=1), zstandard.ZstdDecompressor()
        zstd_stream = cctx.compress(data)
        m.update({
            "zstd compress": lambda: timed(lambda: cctx.compress(data)),
            "zstd decompress": lambda: timed(lambda: dctx.decompress(zstd_stream)),
            "zstd write": lambda: timed(write_pieces(lambda f: cctx.stream_writer(f), data, piece)),
            "zstd read": lambda: timed(read_pieces(lambda f: dctx.stream_reader(f), zstd_stream, piece)),
        })
    except ImportError:
        print("zstandard not found (apt-get install python3-zstandard): left out", file=sys.stderr)
    for name, run in m.items():  # each checked once, and warmed up
        if run() < 0:
            raise SystemExit(f"{name} failed")
    assert kobic.decompress(stream) == data
    return m


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", type=Path)
    parser.add_argument("--mib", type=int, default=64)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--piece", type=int, default=256 * 1024)
    parser.add_argument("--inputs", default=",".join(KINDS))
    args = parser.parse_args()
    build = args.build.resolve()
    sys.path.insert(0, str(build / "python"))
    import kobic

    loops = ctypes.CDLL(str(build / "bench" / "libkobic_library_loops.so"))
    for name in ("kobic_loop_encode", "kobic_loop_decode"):
        getattr(loops, name).argtypes = [ctypes.c_char_p, ctypes.c_size_t]
        getattr(loops, name).restype = ctypes.c_double
    for name in ("kobic_loop_encode_stream", "kobic_loop_decode_stream"):
        getattr(loops, name).argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_size_t]
        getattr(loops, name).restype = ctypes.c_double

    data_dir = build / "bench-python-data" / str(args.mib)
    if not all((data_dir / kind).exists() for kind in KINDS):
        data_dir.mkdir(parents=True, exist_ok=True)
        subprocess.run([str(build / "bench" / "make_inputs"), str(data_dir), str(args.mib)], check=True)

    rows: List[Dict[str, Optional[float]]] = []
    names = args.inputs.split(",")
    for kind in names:
        data = (data_dir / kind).read_bytes()
        m = measurements(kobic, loops, data, args.piece)
        times: Dict[str, List[float]] = {name: [] for name in m}
        order = list(m)
        for round_ in range(args.rounds):
            shift = round_ % len(order)
            for name in order[shift:] + order[:shift]:
                times[name].append(m[name]())
        medians: Dict[str, Optional[float]] = {name: statistics.median(t) for name, t in times.items()}
        medians["size"] = len(data)
        medians["stream"] = len(kobic.compress(data))
        rows.append(medians)
        del data, m

    def speed(row: Dict[str, Optional[float]], name: str) -> str:
        t = row.get(name)
        return "-" if t is None else f"{row['size'] / t / 1e9:.2f}"  # type: ignore[operator]

    def ratio(row: Dict[str, Optional[float]], name: str, c_name: str) -> str:
        return f"{row[name] / row[c_name]:.2f}"  # type: ignore[operator]

    print(f"{args.mib} MiB inputs, medians of {args.rounds} rounds, pieces of {args.piece // 1024} KiB; "
          f"GB/s of uncoded bytes, and the module's time over the C library's")
    print()
    print("| input | C encode | compress | ratio | lz4 | zstd | C decode | decompress | ratio | lz4 | zstd |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for kind, row in zip(names, rows):
        print(f"| {kind} | {speed(row, 'C encode')} | {speed(row, 'compress')} | {ratio(row, 'compress', 'C encode')}"
              f" | {speed(row, 'lz4 compress')} | {speed(row, 'zstd compress')} | {speed(row, 'C decode')}"
              f" | {speed(row, 'decompress')} | {ratio(row, 'decompress', 'C decode')}"
              f" | {speed(row, 'lz4 decompress')} | {speed(row, 'zstd decompress')} |")
    print()
    print("| input | C stream encode | KobicFile.write | ratio | lz4 | zstd | C stream decode | KobicFile.readinto "
          "| ratio | lz4 | zstd |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for kind, row in zip(names, rows):
        print(f"| {kind} | {speed(row, 'C encode stream')} | {speed(row, 'write')} | "
              f"{ratio(row, 'write', 'C encode stream')} | {speed(row, 'lz4 write')} | {speed(row, 'zstd write')}"
              f" | {speed(row, 'C decode stream')} | {speed(row, 'read')} | {ratio(row, 'read', 'C decode stream')}"
              f" | {speed(row, 'lz4 read')} | {speed(row, 'zstd read')} |")


if __name__ == "__main__":
    main()
