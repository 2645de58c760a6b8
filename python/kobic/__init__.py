"""KOBIC streams, a byte-oriented run-length code, as the gzip, bz2 and lzma
modules give theirs.

A KOBIC stream is an 8-byte header then packets: runs of equal bytes and
literals of the rest, each 512-byte block of the data encoded on its own. It
pays off on data with long runs (disk images, bitmaps, sparse files). The
stream has no end marker, no length and no checksum, and streams do not
concatenate.

Every stream is made and read by libkobic, the C library of the kobic and
unkobic programs, so the bytes are exactly theirs:

    compress(data), decompress(data)      one call for a whole buffer
    KobicCompressor, KobicDecompressor    the same for data given in pieces
    open(file, mode), KobicFile           a file object, like gzip.open
    decoded_size(data), stream_version(data)
    KobicError                            data that is not a KOBIC stream
    __version__                           the library's release

A stream that is not KOBIC raises KobicError (a ValueError); one cut inside a
packet raises EOFError; a header naming another format version draws a
UserWarning, and decoding goes on. The library's calls run without the global
interpreter lock; each object may be used from any thread.
"""

from __future__ import annotations

from ._kobic import (
    KobicCompressor,
    KobicDecompressor,
    KobicError,
    __version__,
    compress,
    decoded_size,
    decompress,
    stream_version,
)

from ._file import KobicFile, open

__all__ = [
    "KobicCompressor",
    "KobicDecompressor",
    "KobicError",
    "KobicFile",
    "compress",
    "decoded_size",
    "decompress",
    "open",
    "stream_version",
]

# Shown in help, in repr and to pickle as the package's own names.
KobicFile.__module__ = open.__module__ = __name__
