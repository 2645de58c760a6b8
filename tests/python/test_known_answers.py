"""The format's known answers through every face of the module."""

from __future__ import annotations

import io
import subprocess
import warnings

import pytest

import kobic
from conftest import HEADER, parse_notation, program_environment, sample_inputs, worked_rows

ROWS = worked_rows()


@pytest.mark.parametrize("why,data,packets", ROWS, ids=[row[0] for row in ROWS])
def test_worked_bytes(why: str, data: bytes, packets: bytes) -> None:
    stream = HEADER + packets
    assert kobic.compress(data) == stream
    assert kobic.decompress(stream) == data
    assert kobic.decoded_size(stream) == len(data)
    compressor = kobic.KobicCompressor()
    assert compressor.compress(data) + compressor.flush() == stream
    decompressor = kobic.KobicDecompressor()
    assert decompressor.decompress(stream) + decompressor.flush() == data
    written = io.BytesIO()
    with kobic.KobicFile(written, "wb") as f:
        f.write(data)
    assert written.getvalue() == stream
    with kobic.KobicFile(io.BytesIO(stream)) as f:
        assert f.read() == data


STREAMS = [
    ("an empty stream", "CB CF C2 C9 C3 B0 AE B1", ""),
    ("a header of plain ASCII", "4B 4F 42 49 43 30 2E 31 82 41", "41 41"),
    ("bit 7 on some header bytes only", "CB 4F C2 49 C3 30 AE 31 01 7A", "7A"),
    ("empty packets between others", "CB CF C2 C9 C3 B0 AE B1 00 80 41 01 42 00 80 00 81 43", "42 43"),
    ("zero runs not in a block's place", "CB CF C2 C9 C3 B0 AE B1 01 41 FF 00 FF 00 FF 00 FF 00 84 00 01 42",
     "41 00*512 42"),
    ("a second header reads as runs", "CB CF C2 C9 C3 B0 AE B1 CB CF C2 C9 C3 B0 AE B1",
     "CF*75 C9*66 B0*67 B1*46"),
    ("a header cut to its magic", "CB CF C2 C9 C3", ""),
    ("a header of seven bytes", "CB CF C2 C9 C3 B0 AE", ""),
]


@pytest.mark.parametrize("why,stream,decoded", STREAMS, ids=[row[0] for row in STREAMS])
def test_streams_decode_to_their_bytes(why: str, stream: str, decoded: str) -> None:
    data, expected = parse_notation(stream), parse_notation(decoded)
    with warnings.catch_warnings(record=True):
        warnings.simplefilter("always")
        assert kobic.decompress(data) == expected
        decompressor = kobic.KobicDecompressor()
        assert b"".join(decompressor.decompress(data[i : i + 1]) for i in range(len(data))) + \
            decompressor.flush() == expected
    assert kobic.decoded_size(data) == len(expected)


VERSIONS = [
    ("the format's own", "CB CF C2 C9 C3 B0 AE B1 82 41", 0.1, None, b"AA"),
    ("plain ASCII 0.1", "4B 4F 42 49 43 30 2E 31 82 41", 0.1, None, b"AA"),
    ("1.0", "CB CF C2 C9 C3 B1 AE B0 82 41", 1.0, "1.0", b"AA"),
    ("letters", "CB CF C2 C9 C3 E1 E2 E3 82 41", 0.0, "0.0", b"AA"),
    ("12.", "CB CF C2 C9 C3 B1 B2 AE 82 41", 12.0, "12.0", b"AA"),
    ("the magic alone", "CB CF C2 C9 C3", 0.0, "0.0", b""),
]


@pytest.mark.parametrize("why,stream,version,shown,decoded", VERSIONS, ids=[row[0] for row in VERSIONS])
def test_versions_and_the_warning(why: str, stream: str, version: float, shown: str, decoded: bytes) -> None:
    data = parse_notation(stream)
    assert kobic.stream_version(data) == version
    expected = [] if shown is None else [f"Warning: encoded with version {shown}, decoding with version 0.1"]
    decoders = [
        kobic.decompress,
        lambda s: (lambda d: d.decompress(s) + d.flush())(kobic.KobicDecompressor()),
        lambda s: kobic.KobicFile(io.BytesIO(s)).read(),
    ]
    for decode in decoders:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            assert decode(data) == decoded
        assert [str(w.message) for w in caught] == expected
        assert all(w.category is UserWarning for w in caught)


def test_version_strings() -> None:
    assert kobic.__version__ == kobic._kobic.__version__
    assert [int(part) for part in kobic.__version__.split(".")] and kobic.__version__.count(".") == 2


@pytest.mark.parametrize("name,data", sample_inputs(), ids=[s[0] for s in sample_inputs()])
def test_the_program_writes_the_same_stream(program: str, name: str, data: bytes) -> None:
    made = subprocess.run([program], input=data, stdout=subprocess.PIPE, check=True, timeout=60,
                          env=program_environment()).stdout
    assert kobic.compress(data) == made
    assert kobic.decompress(made) == data


def test_command_line(tmp_path, program: str) -> None:
    import sys
    data = b"".join(bytes([n]) * n for n in range(200)) * 3
    (tmp_path / "in").write_bytes(data)
    subprocess.run([sys.executable, "-m", "kobic", str(tmp_path / "in"), str(tmp_path / "in.kob")], check=True,
                   timeout=60)
    expected = subprocess.run([program, str(tmp_path / "in")], stdout=subprocess.PIPE, check=True, timeout=60,
                              env=program_environment()).stdout
    assert (tmp_path / "in.kob").read_bytes() == expected
    back = subprocess.run([sys.executable, "-m", "kobic", "-d"], input=expected, stdout=subprocess.PIPE, check=True,
                          timeout=60).stdout
    assert back == data
    cut = subprocess.run([sys.executable, "-m", "kobic", "-d"], input=expected[:-1], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=60)
    assert cut.returncode == 1 and cut.stderr == b"python3 -m kobic: the stream ends inside a packet\n"
