"""python3 -m kobic [-d] [input [output]]: encodes the input (a file name, or
standard input) to a KOBIC stream on the output (a file name, or standard
output), or with -d decodes one back, through the kobic module."""

from __future__ import annotations

import argparse
import shutil
import sys
from typing import BinaryIO, List, Optional

import kobic


def main(argv: Optional[List[str]] = None) -> int:
    parser = argparse.ArgumentParser(
        prog="python3 -m kobic", description="Encode to a KOBIC stream, or decode one back with -d."
    )
    parser.add_argument("-d", "--decompress", action="store_true", help="decode the input")
    parser.add_argument("input", nargs="?", help="the file to read (standard input without it)")
    parser.add_argument("output", nargs="?", help="the file to write (standard output without it)")
    args = parser.parse_args(argv)
    source: BinaryIO = open(args.input, "rb") if args.input else sys.stdin.buffer
    target: BinaryIO = open(args.output, "wb") if args.output else sys.stdout.buffer
    try:
        if args.decompress:
            with kobic.KobicFile(source, "rb") as stream:
                shutil.copyfileobj(stream, target, 1 << 20)
        else:
            with kobic.KobicFile(target, "wb") as stream:
                shutil.copyfileobj(source, stream, 1 << 20)
        target.flush()
    except (kobic.KobicError, EOFError, OSError) as error:
        print(f"python3 -m kobic: {error}", file=sys.stderr)
        return 1
    finally:
        if args.input:
            source.close()
        if args.output:
            target.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
