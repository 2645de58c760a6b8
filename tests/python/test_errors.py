"""Every error the module raises, from every face that can meet it."""

from __future__ import annotations

import io
import warnings
from typing import Any, Callable, List, Tuple

import pytest

import kobic

STREAM = kobic.compress(b"ABCDDDDDDE" * 50)
NOT_KOBIC = [b"", b"KOBI", b"kobic0.1", b"XOBIC0.1\x01A", bytes.fromhex("CB CF C2 C9 C4 B0 AE B1")]
# After a run's control byte, and inside a literal.
CUT = [kobic.compress(b"AAAA")[:-1], kobic.compress(b"ABCDE")[:-2]]


def one_shot(data: bytes) -> Any:
    return kobic.decompress(data)


def streaming(data: bytes) -> Any:
    d = kobic.KobicDecompressor()
    return d.decompress(data) + d.flush()


def byte_by_byte(data: bytes) -> Any:
    d = kobic.KobicDecompressor()
    return b"".join(d.decompress(data[i : i + 1], 1) for i in range(len(data))) + d.flush()


def by_file(data: bytes) -> Any:
    return kobic.KobicFile(io.BytesIO(data)).read()


def by_size(data: bytes) -> Any:
    return kobic.decoded_size(data)


DECODERS: List[Callable[[bytes], Any]] = [one_shot, streaming, byte_by_byte, by_file, by_size]


@pytest.mark.parametrize("decode", DECODERS)
@pytest.mark.parametrize("data", NOT_KOBIC)
def test_not_kobic(decode: Callable[[bytes], Any], data: bytes) -> None:
    with pytest.raises(kobic.KobicError, match="^not a KOBIC stream$"):
        decode(data)
    assert issubclass(kobic.KobicError, ValueError)


@pytest.mark.parametrize("decode", DECODERS)
@pytest.mark.parametrize("data", CUT)
def test_cut(decode: Callable[[bytes], Any], data: bytes) -> None:
    with pytest.raises(EOFError, match="^the stream ends inside a packet$"):
        decode(data)


def test_a_wrong_magic_is_told_at_once() -> None:
    d = kobic.KobicDecompressor()
    with pytest.raises(kobic.KobicError):
        d.decompress(b"KOBX")
    assert kobic.stream_version(b"KOBIC") == 0.0
    with pytest.raises(kobic.KobicError):
        kobic.stream_version(b"KOBI")


def test_the_version_warning_as_an_error() -> None:
    stream = bytes.fromhex("CB CF C2 C9 C3 B1 AE B0 82 41")
    for decode in (one_shot, streaming, by_file):
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            with pytest.raises(UserWarning, match="^Warning: encoded with version 1.0, decoding with version 0.1$"):
                decode(stream)


ENDED: List[Tuple[str, Callable[[], Any], type]] = [
    ("compress after flush", lambda: (lambda c: (c.flush(), c.compress(b"x")))(kobic.KobicCompressor()), ValueError),
    ("flush twice", lambda: (lambda c: (c.flush(), c.flush()))(kobic.KobicCompressor()), ValueError),
    ("decompress after flush",
     lambda: (lambda d: (d.decompress(STREAM), d.flush(), d.decompress(b"")))(kobic.KobicDecompressor()), EOFError),
    ("flush a decompressor twice",
     lambda: (lambda d: (d.decompress(STREAM), d.flush(), d.flush()))(kobic.KobicDecompressor()), EOFError),
    ("a str to compress", lambda: kobic.compress("text"), TypeError),  # type: ignore[arg-type]
    ("a str to decompress", lambda: kobic.decompress("text"), TypeError),  # type: ignore[arg-type]
    ("a list to the compressor", lambda: kobic.KobicCompressor().compress([1]), TypeError),  # type: ignore
    ("a non-contiguous buffer", lambda: kobic.compress(memoryview(b"abcdef")[::2]), BufferError),
    ("arguments to the compressor", lambda: kobic.KobicCompressor(1), TypeError),  # type: ignore[call-arg]
    ("no file", lambda: kobic.KobicFile(3.5), TypeError),  # type: ignore[arg-type]
    ("a bad mode", lambda: kobic.KobicFile(io.BytesIO(), "rw"), ValueError),
    ("a text mode for KobicFile", lambda: kobic.KobicFile(io.BytesIO(), "rt"), ValueError),
    ("an encoding in binary mode", lambda: kobic.open(io.BytesIO(STREAM), "rb", encoding="utf-8"), ValueError),
    ("errors in binary mode", lambda: kobic.open(io.BytesIO(STREAM), "rb", errors="strict"), ValueError),
    ("newline in binary mode", lambda: kobic.open(io.BytesIO(STREAM), "rb", newline="\n"), ValueError),
    ("text and binary", lambda: kobic.open(io.BytesIO(STREAM), "rtb"), ValueError),
    ("writing while reading", lambda: kobic.KobicFile(io.BytesIO(STREAM)).write(b"x"), OSError),
    ("reading while writing", lambda: kobic.KobicFile(io.BytesIO(), "wb").read(), OSError),
    ("seeking back while writing", lambda: (lambda f: (f.write(b"ab"), f.seek(1)))(kobic.KobicFile(io.BytesIO(), "w")),
     OSError),
    ("reading a closed file", lambda: (lambda f: (f.close(), f.read()))(kobic.KobicFile(io.BytesIO(STREAM))),
     ValueError),
    ("writing a closed file", lambda: (lambda f: (f.close(), f.write(b"x")))(kobic.KobicFile(io.BytesIO(), "w")),
     ValueError),
    ("appending to a stream cut inside a packet", lambda: kobic.KobicFile(io.BytesIO(CUT[0]), "a"), EOFError),
    ("appending to what is not a stream", lambda: kobic.KobicFile(io.BytesIO(b"plain text"), "a"), kobic.KobicError),
    ("appending to a header cut short", lambda: kobic.KobicFile(io.BytesIO(STREAM[:6]), "a"), kobic.KobicError),
    ("appending through a file that cannot be read", lambda: kobic.KobicFile(_WriteOnly(), "a"),
     io.UnsupportedOperation),
]


class _WriteOnly(io.RawIOBase):
    def writable(self) -> bool:
        return True


@pytest.mark.parametrize("why,call,error", ENDED, ids=[row[0] for row in ENDED])
def test_misuse(why: str, call: Callable[[], Any], error: type) -> None:
    with pytest.raises(error):
        call()


def test_new_file_names(tmp_path) -> None:
    with pytest.raises(FileNotFoundError):
        kobic.open(tmp_path / "missing.kob")
    (tmp_path / "there.kob").write_bytes(STREAM)
    with pytest.raises(FileExistsError):
        kobic.open(tmp_path / "there.kob", "xb")
    assert (tmp_path / "there.kob").read_bytes() == STREAM
