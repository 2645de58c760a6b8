"""The decoded bytes of a KOBIC stream read from a file object, as a raw
stream for io.BufferedReader: what KobicFile reads through."""

from __future__ import annotations

import io
from typing import IO, Any

from ._kobic import KobicDecompressor, decompress

# What one read from the underlying file asks for.
_READ_SIZE = 1 << 20


class _Reader(io.RawIOBase):
    """The decoded bytes of the stream in `fp`, from its position at the start,
    read forwards; seeking backwards reads again from there."""

    def __init__(self, fp: IO[bytes]) -> None:
        self._fp = fp
        self._start = fp.tell() if fp.seekable() else 0
        self._rewind_state()

    def _rewind_state(self) -> None:
        self._decompressor = KobicDecompressor()
        self._pos = 0
        self._begun = False
        self._ended = False
        self._rest = b""  # what flush gave beyond a caller's buffer

    def readable(self) -> bool:
        return True

    def seekable(self) -> bool:
        return self._fp.seekable()

    def readinto(self, b: Any) -> int:
        # The common case inline: a call less a piece.
        if not (self._rest or self._ended) and len(b):
            decompressor = self._decompressor
            while not decompressor.needs_input:
                n = decompressor._decompress_into(b"", b)
                if n:
                    self._pos += n
                    return n
        n = self._readinto(b)
        self._pos += n
        return n

    def _readinto(self, b: Any) -> int:
        if self._rest or self._ended:
            with memoryview(b) as view, view.cast("B") as out:
                n = min(len(out), len(self._rest))
                out[:n], self._rest = self._rest[:n], self._rest[n:]
            return n
        if not len(b):
            return 0
        decompressor = self._decompressor
        while True:
            if not decompressor.needs_input:
                n = decompressor._decompress_into(b"", b)
            else:
                block = self._fp.read(_READ_SIZE)
                self._begun = True
                if not block:
                    # The end of the file is the end of the stream: flush
                    # raises for a cut one, or one too short for a header.
                    self._rest = decompressor.flush()
                    self._ended = True
                    return self._readinto(b)
                n = decompressor._decompress_into(block, b)
            if n:
                return n

    def readall(self) -> bytes:
        if not self._begun:
            # The whole stream at once, in one call, into a result of its size.
            self._begun = self._ended = True
            data = decompress(self._fp.read())
            self._pos = len(data)
            return data
        parts = []
        while True:
            data = self.read(1 << 20)
            if not data:
                break
            parts.append(data)
        return b"".join(parts)

    def _rewind(self) -> None:
        self._fp.seek(self._start)
        self._rewind_state()

    def seek(self, offset: int, whence: int = io.SEEK_SET) -> int:
        if whence == io.SEEK_CUR:
            offset += self._pos
        elif whence == io.SEEK_END:
            while self.read(io.DEFAULT_BUFFER_SIZE):
                pass
            offset += self._pos
        elif whence != io.SEEK_SET:
            raise ValueError(f"invalid whence ({whence}, should be 0, 1 or 2)")
        if offset < self._pos:
            self._rewind()
        while self._pos < offset:
            if not self.read(min(io.DEFAULT_BUFFER_SIZE, offset - self._pos)):
                break
        return self._pos

    def tell(self) -> int:
        return self._pos
