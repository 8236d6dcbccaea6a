#!/usr/bin/env python3
"""Writes small valid pictures whose decode costs the codec memory or time on what lies around the
pixels: a PNG of many zTXt chunks that inflate large, a PNG of many empty ancillary chunks, a
progressive JPEG of many identical AC scans, an icon whose one entry is a 16-bit RGBA PNG, and an
8-bit RGBA PNG just inside the decode plan; and a progressive JPEG of as many scans as the
drawer lets through, far slower to decode than the helper is given.
  make_costly_pictures.py FOLDER"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_picture_bombs import rows_stream  # noqa: E402


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, bits, color, rows, before_data=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, bits, color, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + before_data + chunk(b"IDAT", rows) +
            chunk(b"IEND", b""))


def grey_pixel():
    return zlib.compress(b"\0\x80")


def text_chunks_png(count, inflated):
    text = zlib.compress(b"a" * inflated, 9)
    ztxt = chunk(b"zTXt", b"Comment\0\0" + text)
    return png(1, 1, 8, 0, grey_pixel(), ztxt * count)


def chunk_flood_png(count):
    return png(1, 1, 8, 0, grey_pixel(), chunk(b"prVt", b"") * count)


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, value, count):
        for i in range(count - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc = self.n = 0

    def end(self):
        if self.n:
            self.put((1 << (8 - self.n)) - 1, 8 - self.n)
        return bytes(self.out)


def many_scan_jpeg(width, height, scans):
    """A grey progressive picture: a DC scan of zero differences, then `scans` copies of one AC scan
    in which every block ends its band at once (end-of-band runs)."""
    def segment(marker, body):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body
    blocks = (width // 8) * (height // 8)
    out = b"\xff\xd8" + segment(0xDB, b"\0" + bytes([1] * 64))
    out += segment(0xC2, struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00")
    out += segment(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\0")
    out += segment(0xDA, b"\x01\x01\x00\x00\x00\x00") + b"\0" * ((blocks + 7) // 8)
    # The AC table: end-of-band runs EOB0..EOB14, each a code of four bits.
    lengths = [0, 0, 0, 15] + [0] * 12
    out += segment(0xC4, b"\x10" + bytes(lengths) + bytes(r << 4 for r in range(15)))
    bits = Bits()
    left = blocks
    while left > 0:
        r = min(14, left.bit_length() - 1)
        run = min(left, (1 << (r + 1)) - 1)
        bits.put(r, 4)
        bits.put(run - (1 << r), r)
        left -= run
    scan = segment(0xDA, b"\x01\x01\x00\x01\x3f\x00") + bits.end()
    return out + scan * scans + b"\xff\xd9"


def icon_of_png(data):
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(data), 22) + data


def main():
    folder = sys.argv[1]
    side16 = 8000
    pixel16 = bytes([200, 0, 40, 0, 40, 0, 255, 255])
    pictures = {
        "text-chunks.png": text_chunks_png(60, 7900000),
        "chunk-flood.png": chunk_flood_png(25000),
        "many-scans.jpg": many_scan_jpeg(2000, 2000, 4000),
        # Within every bound in front of the codec, and still far slower than the helper is given.
        "slow-scans.jpg": many_scan_jpeg(6000, 4000, 999),  # with its DC scan, 1,000
        "deep-icon.ico": icon_of_png(png(side16, side16, 16, 6, rows_stream(b"\0" + pixel16 * side16, side16))),
        "plan-edge.png": png(8192, 8192, 8, 6, rows_stream(b"\0" + bytes([40, 200, 40, 255]) * 8192, 8192)),
    }
    for name, data in pictures.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
