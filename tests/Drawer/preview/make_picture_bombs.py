#!/usr/bin/env python3
"""Writes valid pictures of one colour that declare far more pixels than their bytes suggest, each
passing its format's least size: PNG (8- and 16-bit RGBA), baseline and progressive JPEG, Deflate
TIFF, an RLE8 BMP whose data ends at once, a GIF of a small first frame then many large ones, a PSD
whose thumbnail is the large JPEG and a zipped drawing whose preview is the large PNG.
  make_picture_bombs.py FOLDER [SIDE]   (SIDE: the large side, default 16384; the GIF's frames are SIDE / 4)
The GIF's frames come from ImageMagick (convert); the rest is written here."""
import os
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib


def deflate_repeated(block, count):
    """A zlib stream of `block` repeated `count` times, compressed once: after a full flush the
    compressor starts afresh, so every flushed copy of the block is coded the same."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    c.compress(block)
    c.flush(zlib.Z_FULL_FLUSH)
    coded = c.compress(block) + c.flush(zlib.Z_FULL_FLUSH)
    adler = 1
    for _ in range(count):
        adler = zlib.adler32(block, adler)
    end = zlib.compressobj(9, zlib.DEFLATED, -15).flush()
    first = zlib.compressobj(9, zlib.DEFLATED, -15)
    head = first.compress(block) + first.flush(zlib.Z_FULL_FLUSH)
    return b"\x78\xda" + head + coded * (count - 1) + end + struct.pack(">I", adler & 0xFFFFFFFF)


def rows_stream(row, height):
    """Rows of one kind, in blocks of a few rows (a height that is a power of two)."""
    per = 1
    while per < 64 and height % (per * 2) == 0 and len(row) * per * 2 <= 4 << 20:
        per *= 2
    return deflate_repeated(row * per, height // per)


def png(side, bits):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    pixel = bytes([200, 40, 40, 255]) if bits == 8 else bytes([200, 0, 40, 0, 40, 0, 255, 255])
    data = rows_stream(b"\0" + pixel * side, side)
    ihdr = struct.pack(">IIBBBBB", side, side, bits, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def tiff(side):
    data = rows_stream(bytes([40, 120, 200]) * side, side)
    entries = [(256, 4, 1, side), (257, 4, 1, side), (258, 3, 3, 0), (259, 3, 1, 8), (262, 3, 1, 2),
               (273, 4, 1, 0), (277, 3, 1, 3), (278, 4, 1, side), (279, 4, 1, len(data))]
    ifd_at = 8
    extra_at = ifd_at + 2 + 12 * len(entries) + 4
    data_at = extra_at + 6
    out = b"II*\0" + struct.pack("<I", ifd_at) + struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = extra_at
        elif tag == 273:
            value = data_at
        field = struct.pack("<HI", value, 0)[:4] if kind == 3 and count == 1 else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, kind, count) + field
    return out + b"\0\0\0\0" + struct.pack("<HHH", 8, 8, 8) + data


def jpeg(side, progressive):
    """A grey picture of one component: every block a DC difference of 0 and (baseline) an end of
    block, each one bit long under tables of a single code."""
    def segment(marker, body):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body
    blocks = (side // 8) * (side // 8)
    one_code = bytes([1] + [0] * 15) + b"\0"  # one code of one bit, for the value 0
    out = b"\xff\xd8" + segment(0xDB, b"\0" + bytes([1] * 64))
    out += segment(0xC2 if progressive else 0xC0, struct.pack(">BHHB", 8, side, side, 1) + b"\x01\x11\x00")
    out += segment(0xC4, b"\x00" + one_code)
    if progressive:
        # The DC scan alone: one bit a block.
        out += segment(0xDA, b"\x01\x01\x00" + b"\x00\x00\x00") + b"\0" * (blocks // 8)
    else:
        out += segment(0xC4, b"\x10" + one_code)
        out += segment(0xDA, b"\x01\x01\x00" + b"\x00\x3f\x00") + b"\0" * (blocks // 4)
    return out + b"\xff\xd9"


def rle_bmp(side):
    palette = b"".join(bytes([i, i, i, 0]) for i in range(256))
    data = b"\x00\x01" + b"\0" * 4094  # end of bitmap at once, padded as a file may be
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 1, len(data), 2835, 2835, 256, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + palette + data


def gif_frame(path):
    """The image descriptor and codes of a one-frame GIF ImageMagick wrote, its colour table made local."""
    d = open(path, "rb").read()
    at = 13
    table = b""
    if d[10] & 0x80:
        size = 3 << ((d[10] & 7) + 1)
        table, at = d[13:13 + size], 13 + size
    while d[at] == 0x21:
        at += 2
        while d[at]:
            at += 1 + d[at]
        at += 1
    assert d[at] == 0x2C
    packed = d[at + 9]
    body_at = at + 10
    if packed & 0x80:  # a local table already
        table = d[body_at:body_at + (3 << ((packed & 7) + 1))]
        body_at += len(table)
    local = (0x80 | (d[10] & 7)) if not packed & 0x80 else packed
    end = body_at + 1
    while d[end]:
        end += 1 + d[end]
    return d[at:at + 9] + bytes([local & 0xC7 | (packed & 0x40)]) + table + d[body_at:end + 1]


def gif(side, frames, work):
    small, large = os.path.join(work, "small.gif"), os.path.join(work, "large.gif")
    subprocess.run(["convert", "-size", "64x64", "xc:#c83232", small], check=True)
    subprocess.run(["convert", "-size", "%dx%d" % (side, side), "xc:#3278c8", large], check=True)
    control = b"\x21\xf9\x04\x00\x0a\x00\x00\x00"
    out = b"GIF89a" + struct.pack("<HH", 64, 64) + b"\x00\x00\x00"
    out += control + gif_frame(small)
    big = gif_frame(large)
    for _ in range(frames):
        out += control + big
    return out + b"\x3b"


def psd(thumbnail):
    def be(v, n):
        return v.to_bytes(n, "big")
    thumb = be(1, 4) + be(16384, 4) + be(16384, 4) + be(0, 4) + be(0, 4) + be(len(thumbnail), 4) + be(24, 2) + be(1, 2)
    resource = b"8BIM" + be(1036, 2) + b"\0\0" + be(len(thumb + thumbnail), 4) + thumb + thumbnail
    if len(resource) % 2:
        resource += b"\0"
    header = b"8BPS" + be(1, 2) + b"\0" * 6 + be(3, 2) + be(64, 4) + be(64, 4) + be(8, 2) + be(3, 2)
    return header + be(0, 4) + be(len(resource), 4) + resource + be(0, 4) + be(0, 2) + b"\0" * 64


def main():
    out = sys.argv[1]
    side = int(sys.argv[2]) if len(sys.argv) > 2 else 16384
    os.makedirs(out, exist_ok=True)
    large_jpeg = jpeg(side, False)
    large_png = png(side, 8)
    files = {
        "bomb-rgba.png": large_png,
        "bomb-rgba16.png": png(side, 16),
        "bomb-baseline.jpg": large_jpeg,
        "bomb-progressive.jpg": jpeg(side * 3 // 4 // 8 * 8, True),
        "bomb-deflate.tif": tiff(side),
        "bomb-rle8.bmp": rle_bmp(side),
        "bomb-thumbnail.psd": psd(large_jpeg),
    }
    with tempfile.TemporaryDirectory() as work:
        files["bomb-frames.gif"] = gif(side // 4, 100, work)
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    with zipfile.ZipFile(os.path.join(out, "bomb-drawing.cdr"), "w", zipfile.ZIP_STORED) as z:
        z.writestr("previews/thumbnail.png", large_png)


if __name__ == "__main__":
    main()
