"""The file layer: KobicFile, a KOBIC stream as a binary file object, and
open(), which gives one or a text wrapper over one, as gzip.open does."""

from __future__ import annotations

import builtins
import errno
import io
import os
from typing import IO, Any, Optional, Union

from ._kobic import KobicCompressor, KobicDecompressor, KobicError, compress
from ._reader import _READ_SIZE, _Reader

# The size of the buffer that small reads are served from.
_BUFFER_SIZE = 128 * 1024

# The stream of no bytes is its header alone: what an appended part leaves out.
_HEADER = compress(b"")

_Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


class KobicFile(io.BufferedIOBase):
    """A KOBIC stream as a binary file object, like gzip.GzipFile.

    KobicFile(filename, mode="r"): filename is a file name (str, bytes or a
    path-like object) or a file object to read or write the stream through.
    mode is "r" (read), "w" (write, truncating), "x" (create; fails if the
    file exists) or "a" (append), with or without "b".

    Reading decodes the stream from the file's position to its end: read,
    read1, readinto, readline, iteration, peek, and seek (forwards by reading
    on, backwards by reading again from the start, as gzip does). A stream cut
    inside a packet raises EOFError once its end is read; one that is not
    KOBIC raises KobicError, an empty file included.

    Writing encodes as it goes: up to 511 bytes wait for the rest of their
    512-byte block, and close() writes the last block. flush() flushes the
    file underneath but cannot end a block early: the stream would change.
    seek() in writing moves only forwards, writing zeros, as gzip does.

    Appending adds the new data's packets to the stream already in the file,
    without a second header (streams do not concatenate), so that it decodes
    to the old bytes then the new. The stream there is read first: it must be
    a whole KOBIC stream (KobicError, EOFError otherwise), or the file empty or
    new. A file object to append through must be readable and seekable, such
    as one opened with "r+b"; the stream is taken from its position.

    A file that KobicFile opened by name is closed with it; a file object
    given is left open.
    """

    def __init__(self, filename: Union[_Path, IO[bytes]], mode: str = "r") -> None:
        self._fp: Optional[IO[bytes]] = None
        self._close_fp = False
        self._buffer: Optional[io.BufferedReader] = None
        self._compressor: Optional[KobicCompressor] = None
        self._skip = 0
        self._written = 0
        if mode not in ("r", "rb", "w", "wb", "x", "xb", "a", "ab"):
            raise ValueError(f"invalid mode: {mode!r}")
        kind = mode[0]
        if isinstance(filename, (str, bytes, os.PathLike)):
            file_mode = {"r": "rb", "w": "wb", "x": "xb", "a": "a+b"}[kind]
            self._fp = builtins.open(filename, file_mode)
            self._close_fp = True
            self._name: Any = self._fp.name
        elif hasattr(filename, "read") or hasattr(filename, "write"):
            self._fp = filename
            self._name = getattr(filename, "name", "")
        else:
            raise TypeError("filename must be a str, bytes or path-like object, or a file object")
        self._mode = "rb" if kind == "r" else kind + "b"
        try:
            if kind == "r":
                self._buffer = io.BufferedReader(_Reader(self._fp), _BUFFER_SIZE)
            else:
                if kind == "a":
                    self._check_appendable()
                self._compressor = KobicCompressor()
        except BaseException:
            self._close_file()
            raise

    def _check_appendable(self) -> None:
        """Reads the stream already in the file, which new packets may follow
        only if it is whole, and leaves the file at its end."""
        fp = self._fp
        assert fp is not None
        if not (fp.readable() and fp.seekable()):
            raise io.UnsupportedOperation(
                "appending needs the stream in the file read first: "
                "pass a file name, or a file object open for reading and writing"
            )
        start = fp.tell()
        if self._close_fp:
            start = 0
        fp.seek(start)
        size = 0
        decompressor = KobicDecompressor()
        while True:
            block = fp.read(_READ_SIZE)
            if not block:
                break
            size += len(block)
            while True:
                decompressor.decompress(block, _READ_SIZE)
                block = b""
                if decompressor.needs_input:
                    break
        if size == 0:
            return
        if size < len(_HEADER):
            raise KobicError("a KOBIC header cut short: packets cannot follow it")
        decompressor.flush()
        fp.seek(0, io.SEEK_END)
        self._skip = len(_HEADER)

    def _close_file(self) -> None:
        fp, self._fp = self._fp, None
        if fp is not None and self._close_fp:
            fp.close()

    def _check_open(self) -> None:
        if self._fp is None:
            raise ValueError("I/O operation on closed file")

    def _check_reading(self) -> io.BufferedReader:
        self._check_open()
        if self._buffer is None:
            raise OSError(errno.EBADF, "the KobicFile is not open for reading")
        return self._buffer

    def _check_writing(self) -> KobicCompressor:
        self._check_open()
        if self._compressor is None:
            raise OSError(errno.EBADF, "the KobicFile is not open for writing")
        return self._compressor

    @property
    def name(self) -> Any:
        """The name of the file underneath, as its file object gives it."""
        return self._name

    @property
    def mode(self) -> str:
        """"rb", "wb", "xb" or "ab"."""
        return self._mode

    @property
    def closed(self) -> bool:
        """True once close() has been called."""
        return self._fp is None

    def fileno(self) -> int:
        """The file descriptor of the file underneath."""
        self._check_open()
        assert self._fp is not None
        return self._fp.fileno()

    def readable(self) -> bool:
        """True when open for reading."""
        return self._mode == "rb"

    def writable(self) -> bool:
        """True when open for writing or appending."""
        return self._mode != "rb"

    def seekable(self) -> bool:
        """True while writing (forwards only), and while reading a file that
        can seek (backwards reads again from the start)."""
        if self._buffer is not None and not self._buffer.closed:
            return self._buffer.seekable()
        return True

    def read(self, size: Optional[int] = -1) -> bytes:
        """Read and return up to size decoded bytes, all of them to the end when
        size is negative or None."""
        return self._check_reading().read(size)

    def read1(self, size: int = -1) -> bytes:
        """Read and return up to size decoded bytes, with at most one read of the
        file underneath."""
        buffer = self._check_reading()
        if size < 0:
            size = io.DEFAULT_BUFFER_SIZE
        return buffer.read1(size)

    def readinto(self, b: Any) -> int:
        """Read decoded bytes into the writable buffer b; return how many."""
        buffer = self._buffer
        if buffer is None or self._fp is None:
            buffer = self._check_reading()
        return buffer.readinto(b)

    def readinto1(self, b: Any) -> int:
        """readinto, with at most one read of the file underneath."""
        return self._check_reading().readinto1(b)

    def peek(self, n: int = 0) -> bytes:
        """Return decoded bytes ahead, at least one unless at the end, without
        moving the position."""
        return self._check_reading().peek(n)

    def readline(self, size: Optional[int] = -1) -> bytes:
        """Read and return one line of the decoded bytes, ending in b"\\n" unless
        at the end, of at most size bytes when size is not negative."""
        return self._check_reading().readline(size)

    def write(self, data: Any) -> int:
        """Encode data (a bytes-like object); return its length in bytes."""
        compressor = self._check_writing()
        length = len(data) if isinstance(data, (bytes, bytearray)) else memoryview(data).nbytes
        self._put(compressor.compress(data))
        self._written += length
        return length

    def _put(self, packets: bytes) -> None:
        if self._skip:
            skipped = min(self._skip, len(packets))
            packets = packets[skipped:]
            self._skip -= skipped
        if packets:
            assert self._fp is not None
            self._fp.write(packets)

    def flush(self) -> None:
        """Flush the file underneath (a block not yet complete stays behind)."""
        self._check_open()
        assert self._fp is not None
        if self._compressor is not None:
            self._fp.flush()

    def seek(self, offset: int, whence: int = io.SEEK_SET) -> int:
        """Move to the decoded offset; while writing, forwards only, writing zeros."""
        self._check_open()
        if self._compressor is not None:
            if whence == io.SEEK_CUR:
                offset += self._written
            elif whence != io.SEEK_SET:
                raise ValueError("seek from the end is not supported while writing")
            if offset < self._written:
                raise OSError("negative seek in write mode")
            zeros = bytes(min(offset - self._written, _BUFFER_SIZE))
            while self._written < offset:
                self.write(zeros[: offset - self._written])
            return self._written
        return self._check_reading().seek(offset, whence)

    def tell(self) -> int:
        """The decoded offset: bytes read, or bytes written."""
        self._check_open()
        if self._compressor is not None:
            return self._written
        return self._check_reading().tell()

    def close(self) -> None:
        """End the stream when writing (its last block goes out) and close the
        file if it was opened by name."""
        if self._fp is None:
            return
        try:
            if self._compressor is not None:
                compressor, self._compressor = self._compressor, None
                self._put(compressor.flush())
                self._compressor = None
            elif self._buffer is not None:
                self._buffer.close()
        finally:
            self._close_file()

    def __iter__(self) -> "KobicFile":
        self._check_reading()
        return self

    def __next__(self) -> bytes:
        line = self.readline()
        if not line:
            raise StopIteration
        return line


def open(
    file: Union[_Path, IO[bytes]],
    mode: str = "rb",
    *,
    encoding: Optional[str] = None,
    errors: Optional[str] = None,
    newline: Optional[str] = None,
) -> Union[KobicFile, io.TextIOWrapper]:
    """Open a KOBIC stream, as gzip.open does: a KobicFile in the binary modes
    "r", "rb", "w", "wb", "x", "xb", "a", "ab", an io.TextIOWrapper over one in
    the text modes "rt", "wt", "xt", "at", with encoding, errors and newline
    (which the binary modes refuse). file is a file name, a path-like object or
    a file object."""
    if "t" in mode:
        if "b" in mode:
            raise ValueError(f"invalid mode: {mode!r}")
    elif encoding is not None:
        raise ValueError("argument 'encoding' not supported in binary mode")
    elif errors is not None:
        raise ValueError("argument 'errors' not supported in binary mode")
    elif newline is not None:
        raise ValueError("argument 'newline' not supported in binary mode")
    binary = KobicFile(file, mode.replace("t", ""))
    if "t" in mode:
        encoding = io.text_encoding(encoding)
        return io.TextIOWrapper(binary, encoding, errors, newline)
    return binary
