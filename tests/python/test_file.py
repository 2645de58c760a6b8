"""KobicFile as a file object: the same calls on it and on gzip.GzipFile give
the same results; tarfile, text mode, short reads, appending, file names."""

from __future__ import annotations

import array
import gzip
import io
import os
import random
import shutil
import tarfile
from pathlib import Path
from typing import Any, Callable, List, Tuple

import pytest

import kobic

DATA = b"".join(b"line %d: " % n + bytes([65 + n % 26]) * (n % 300) + b"\n" for n in range(2000)) + b"no newline"


def result_of(call: Callable[[Any], Any], f: Any) -> Any:
    """What a call gives, or the kind of error it raises."""
    try:
        return call(f)
    except (ValueError, OSError, EOFError) as error:
        return tuple(kind.__name__ for kind in (ValueError, OSError, EOFError) if isinstance(error, kind))


def after_reading(n: int) -> Callable[[Any], Any]:
    return lambda f: (f.read(n), f.tell())


def read_chunks(size: int) -> Callable[[Any], Any]:
    return lambda f: list(iter(lambda: f.read(size), b""))


def readinto(f: Any) -> Any:
    b = bytearray(1000)
    n = f.readinto(b)
    return n, bytes(b[:n])


READING: List[Tuple[str, Callable[[Any], Any]]] = [
    ("read all", lambda f: f.read()),
    ("read None", lambda f: f.read(None)),
    ("read 10, then the rest", lambda f: (f.read(10), f.read())),
    ("read 0", lambda f: (f.read(0), f.tell())),
    ("read in chunks of 4097", read_chunks(4097)),
    ("read1 until the end", lambda f: b"".join(iter(lambda: f.read1(777), b""))),
    ("read1 without a size", lambda f: b"".join(iter(f.read1, b""))),
    ("readinto", readinto),
    ("readinto a memoryview of ints", lambda f: (f.readinto(memoryview(array.array("i", [0] * 10))), f.tell())),
    ("readline", lambda f: (f.readline(), f.readline(5), f.readline(-1))),
    ("readlines", lambda f: f.readlines()),
    ("readlines with a hint", lambda f: f.readlines(5000)),
    ("iteration", lambda f: list(f)),
    ("peek does not move", lambda f: (f.peek(1)[:1], f.tell(), f.read(3))),
    ("tell after reads", after_reading(12345)),
    ("seek forward", lambda f: (f.seek(5000), f.read(20), f.tell())),
    ("seek back", lambda f: (f.read(9000), f.seek(10), f.read(20), f.tell())),
    ("seek from here", lambda f: (f.read(100), f.seek(-50, io.SEEK_CUR), f.read(5), f.seek(7, io.SEEK_CUR), f.read(5))),
    ("seek past the end", lambda f: (f.seek(len(DATA) + 100), f.read(), f.tell())),
    ("read past the end", lambda f: (f.read(), f.read(), f.read(10), f.readline())),
    ("readable, writable, seekable", lambda f: (f.readable(), f.writable(), f.seekable())),
    ("closed, and after closing", lambda f: (f.closed, f.close(), f.closed, f.close())),
    ("read after close", lambda f: (f.close(), f.read())),
    ("write while reading", lambda f: f.write(b"x")),
    ("fileno of a BytesIO", lambda f: f.fileno()),
    ("with", lambda f: (f.__enter__() is f, f.__exit__(None, None, None), f.closed)),
]


def gzip_reader(stream: bytes) -> Any:
    return gzip.GzipFile(fileobj=io.BytesIO(stream), mode="rb")


def kobic_reader(stream: bytes) -> Any:
    return kobic.KobicFile(io.BytesIO(stream), "rb")


@pytest.mark.parametrize("why,call", READING, ids=[r[0] for r in READING])
def test_reading_as_gzip_does(why: str, call: Callable[[Any], Any]) -> None:
    expected = result_of(call, gzip_reader(gzip.compress(DATA)))
    assert result_of(call, kobic_reader(kobic.compress(DATA))) == expected


WRITING: List[Tuple[str, Callable[[Any], Any]]] = [
    ("write returns the length", lambda f: (f.write(DATA), f.write(b""), f.tell())),
    ("write a memoryview of ints", lambda f: (f.write(memoryview(array.array("i", range(100)))), f.tell())),
    ("write a bytearray in pieces", lambda f: [f.write(bytearray(DATA[i : i + 999])) for i in range(0, len(DATA), 999)]),
    ("seek forward writes zeros", lambda f: (f.write(b"ab"), f.seek(1000), f.write(b"c"), f.seek(10, io.SEEK_CUR),
                                             f.tell())),
    ("seek back", lambda f: (f.write(b"abc"), f.seek(1))),
    ("seek from the end", lambda f: f.seek(0, io.SEEK_END)),
    ("flush", lambda f: (f.write(DATA[:700]), f.flush(), f.tell())),
    ("read while writing", lambda f: f.read()),
    ("readable, writable, seekable", lambda f: (f.readable(), f.writable(), f.seekable())),
    ("write after close", lambda f: (f.write(b"a"), f.close(), f.write(b"b"))),
    ("close twice", lambda f: (f.write(b"a"), f.close(), f.close(), f.closed)),
]


def decoded_by(make: Callable[[io.BytesIO], Any], decode: Callable[[bytes], bytes],
               call: Callable[[Any], Any]) -> Tuple[Any, Any, bool]:
    sink = io.BytesIO()
    f = make(sink)
    result = result_of(call, f)
    f.close()
    return result, decode(sink.getvalue()), sink.closed


@pytest.mark.parametrize("why,call", WRITING, ids=[w[0] for w in WRITING])
def test_writing_as_gzip_does(why: str, call: Callable[[Any], Any]) -> None:
    expected = decoded_by(lambda sink: gzip.GzipFile(fileobj=sink, mode="wb"), gzip.decompress, call)
    assert decoded_by(lambda sink: kobic.KobicFile(sink, "wb"), kobic.decompress, call) == expected


def test_differences_from_gzip() -> None:
    # Seeking from the end while reading (gzip refuses it; kobic reads to it).
    with kobic_reader(kobic.compress(DATA)) as f:
        assert f.seek(-10, io.SEEK_END) == len(DATA) - 10 and f.read() == DATA[-10:]
    # An empty file is no KOBIC stream: it lacks the header.
    with pytest.raises(kobic.KobicError):
        kobic_reader(b"").read()
    # Streams do not concatenate: a second one's header reads as packets.
    with kobic_reader(kobic.compress(b"a") + kobic.compress(b"b")) as f:
        assert f.read() != b"ab"


class ShortReads(io.RawIOBase):
    """A file whose reads give 1 to 7 bytes."""

    def __init__(self, data: bytes) -> None:
        self._data, self._at, self._rng = data, 0, random.Random(7)

    def readable(self) -> bool:
        return True

    def readinto(self, b: Any) -> int:
        n = min(len(b), self._rng.randrange(1, 8), len(self._data) - self._at)
        b[:n] = self._data[self._at : self._at + n]
        self._at += n
        return n


def test_short_reads() -> None:
    stream = kobic.compress(DATA)
    with kobic.KobicFile(ShortReads(stream)) as f:
        assert f.read(100) == DATA[:100]
        assert f.read() == DATA[100:]
    with pytest.raises(EOFError):
        kobic.KobicFile(ShortReads(stream[:-1])).read()


def test_tarfile_both_ways(tmp_path: Path) -> None:
    tree = tmp_path / "tree"
    (tree / "sub").mkdir(parents=True)
    (tree / "zeros").write_bytes(bytes(100000))
    (tree / "sub" / "text").write_bytes(DATA)
    (tree / "empty").write_bytes(b"")
    with kobic.open(tmp_path / "tree.tar.kob", "wb") as f, tarfile.open(fileobj=f, mode="w") as tar:
        tar.add(tree, arcname="tree")
    # The stream is kobic's for the tar's bytes.
    plain = io.BytesIO()
    with tarfile.open(fileobj=plain, mode="w") as tar:
        tar.add(tree, arcname="tree")
    assert kobic.decompress((tmp_path / "tree.tar.kob").read_bytes()) == plain.getvalue()
    with kobic.open(tmp_path / "tree.tar.kob") as f, tarfile.open(fileobj=f, mode="r") as tar:
        tar.extractall(tmp_path / "out")
    for name in ("zeros", "sub/text", "empty"):
        assert (tmp_path / "out" / "tree" / name).read_bytes() == (tree / name).read_bytes()
    # Read as a stream too, in tarfile's own streaming mode.
    with kobic.open(tmp_path / "tree.tar.kob") as f, tarfile.open(fileobj=f, mode="r|") as tar:
        assert sorted(m.name for m in tar) == ["tree", "tree/empty", "tree/sub", "tree/sub/text", "tree/zeros"]


@pytest.mark.parametrize("newline", [None, "", "\r\n"])
def test_text_mode(tmp_path: Path, newline: Any) -> None:
    text = "héllo\nwörld\r\nthird line\rend"
    for module in (gzip, kobic):
        path = tmp_path / f"text.{module.__name__}"
        with module.open(path, "wt", encoding="utf-8", newline=newline) as f:
            f.write(text)
        with module.open(path, "rt", encoding="utf-8", newline=newline) as f:
            read = (f.readline(), f.read())
        with module.open(path, "rb") as f:
            raw = f.read()
        if module is gzip:
            expected = (read, raw)
        else:
            assert (read, raw) == expected
            assert path.read_bytes() == kobic.compress(raw)
    with kobic.open(path, "rt", encoding="ascii", errors="replace") as f:
        assert f.read(5) == "h\ufffd\ufffdll"


def test_file_names_and_objects(tmp_path: Path) -> None:
    stream = kobic.compress(DATA)
    for name in (tmp_path / "a.kob", str(tmp_path / "b.kob"), os.fsencode(tmp_path / "c.kob")):
        with kobic.open(name, "w") as f:
            assert f.name == os.fspath(name) and f.mode == "wb"
            shutil.copyfileobj(io.BytesIO(DATA), f)
        assert Path(os.fsdecode(name)).read_bytes() == stream
        with kobic.open(name) as f:
            assert f.mode == "rb" and f.fileno() >= 0
            copy = io.BytesIO()
            shutil.copyfileobj(f, copy)
            assert copy.getvalue() == DATA
    with kobic.open(tmp_path / "new.kob", "x") as f:
        f.write(b"x")
    assert kobic.decompress((tmp_path / "new.kob").read_bytes()) == b"x"
    # A file object given is left open; its stream starts where it stands.
    with open(tmp_path / "a.kob", "rb") as raw:
        with kobic.KobicFile(raw) as f:
            f.read(5)
        assert not raw.closed
    held = io.BytesIO(b"junk" + stream)
    held.seek(4)
    with kobic.KobicFile(held) as f:
        assert f.read(10) == DATA[:10] and f.seek(0) == 0 and f.read(10) == DATA[:10]


def test_appending(tmp_path: Path) -> None:
    path = tmp_path / "log.kob"
    parts = [b"first " * 100, b"x" * 700, b"", b"last"]
    for part in parts:
        with kobic.open(path, "ab") as f:
            assert f.mode == "ab"
            f.write(part)
    whole = b"".join(parts)
    stream = path.read_bytes()
    # One header, then each part's packets: the first part's stream, then the others' without theirs.
    header = kobic.compress(b"")
    assert stream == kobic.compress(parts[0]) + b"".join(kobic.compress(p)[len(header):] for p in parts[1:])
    assert kobic.decompress(stream) == whole
    with kobic.open(path, "at", encoding="utf-8") as f:
        f.write("é")
    assert kobic.decompress(path.read_bytes()) == whole + "é".encode()
    # Through a file object open for reading and writing.
    with open(path, "r+b") as raw:
        with kobic.KobicFile(raw, "a") as f:
            f.write(b"!")
    assert kobic.decompress(path.read_bytes()) == whole + "é!".encode()
