#!/usr/bin/env python3
"""Writes starting corpora for the fuzz targets: corpus-packed/ and corpus-flaked/.

Usage: fuzz/make_seeds.py OUTPUT_FOLDER   (needs the flac command for the frame seeds)
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib


def member(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    body = c.compress(data) + c.flush()
    return (b"\x49\x44\x33\x03\0\0\0\0\0\x03" + body
            + struct.pack("<II", zlib.crc32(data) & 0xFFFFFFFF, len(data) & 0xFFFFFFFF))


def main(out):
    random.seed(1)
    packed = os.path.join(out, "corpus-packed")
    flaked = os.path.join(out, "corpus-flaked")
    os.makedirs(packed, exist_ok=True)
    os.makedirs(flaked, exist_ok=True)

    samples = [b"", b"hello world" * 10, bytes(random.randrange(256) for _ in range(5000)),
               bytes(range(256)) * 40]
    for i, s in enumerate(samples):
        for mode in (0, 8, 18, 4):
            extra = member(b"x") if i == 1 else b""
            with open(os.path.join(packed, f"seed{i}_{mode}"), "wb") as f:
                f.write(bytes([mode]) + member(s) + extra)
    with open(os.path.join(packed, "transparent"), "wb") as f:
        f.write(b"\x00plain text")

    raw = bytes((int(100 * math.sin(i / 10)) + random.randrange(8)) & 0xFF for i in range(20000))
    with open(os.path.join(flaked, "roundtrip"), "wb") as f:
        f.write(b"\x00" + raw[:3001])
    with tempfile.TemporaryDirectory() as tmp:
        rawpath = os.path.join(tmp, "raw.bin")
        flacpath = os.path.join(tmp, "x.flac")
        with open(rawpath, "wb") as f:
            f.write(raw)
        for block, channels in ((4608, 4), (1152, 4), (4608, 2), (576, 1)):
            subprocess.run(["flac", "-s", "-f", "--force-raw-format", f"--channels={channels}",
                            "--bps=8", "--sample-rate=44100", "--sign=signed", "--endian=little",
                            "-b", str(block), "-o", flacpath, rawpath], check=True)
            stream = open(flacpath, "rb").read()
            pos = 4
            while True:   # skip the metadata blocks: the target supplies its own header
                last = stream[pos] & 0x80
                pos += 4 + int.from_bytes(stream[pos + 1:pos + 4], "big")
                if last:
                    break
            with open(os.path.join(flaked, f"frames_{block}_{channels}"), "wb") as f:
                f.write(b"\x01" + stream[pos:])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
