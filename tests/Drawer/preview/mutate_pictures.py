#!/usr/bin/env python3
"""Writes damaged copies of pictures: bit flips, truncations and absurd declared sizes.

    mutate_pictures.py OUT_DIR COUNT_PER_PICTURE PICTURE...

Each picture gives COUNT_PER_PICTURE files named m<name><n>.<ext> in OUT_DIR: about a third
with one to four flipped bits (mostly in the first kilobyte, where the headers are), a third cut
short, and a third whose declared size is one of the absurd ones below (the PNG header's CRC is
made right again, so a codec reads the size). The same arguments always give the same files.
"""
import os
import random
import struct
import sys
import zlib

SIZES = [(0x40000000, 1), (65536, 65536), (300, 0x80000000), (0xFFFFFFFF, 0xFFFFFFFF), (1, 0x7FFFFFFF),
         (0, 40), (40, 0), (65535, 65535), (20000, 20000)]


def size_fields(data, ext):
    """(offset, byte count, endian, axis) of every width/height field the format declares."""
    fields = []
    if ext == "png" and data[12:16] == b"IHDR":
        fields += [(16, 4, ">", 0), (20, 4, ">", 1)]
    elif ext == "bmp":
        fields += [(18, 4, "<", 0), (22, 4, "<", 1)]
    elif ext == "gif":
        fields += [(6, 2, "<", 0), (8, 2, "<", 1)]
        at = 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0)
        for _ in range(1000):
            if at >= len(data):
                break
            if data[at] == 0x2C:
                fields += [(at + 5, 2, "<", 0), (at + 7, 2, "<", 1)]
                break
            if data[at] != 0x21:
                break
            at += 2
            while at < len(data) and data[at]:
                at += 1 + data[at]
            at += 1
    elif ext == "jpg":
        at = 2
        while at + 9 <= len(data) and data[at] == 0xFF:
            marker = data[at + 1]
            length = struct.unpack(">H", data[at + 2:at + 4])[0]
            if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
                fields += [(at + 7, 2, ">", 0), (at + 5, 2, ">", 1)]
                break
            at += 2 + length
    elif ext == "tif":
        e = "<" if data[:2] == b"II" else ">"
        ifd = struct.unpack(e + "I", data[4:8])[0]
        count = struct.unpack(e + "H", data[ifd:ifd + 2])[0]
        for i in range(count):
            entry = ifd + 2 + 12 * i
            tag, kind = struct.unpack(e + "HH", data[entry:entry + 4])
            if tag in (256, 257):
                fields.append((entry + 8, 2 if kind == 3 else 4, e, tag - 256))
    elif ext == "ico":
        count = struct.unpack("<H", data[4:6])[0]
        for i in range(count):
            entry = 6 + 16 * i
            offset = struct.unpack("<I", data[entry + 12:entry + 16])[0]
            if data[offset:offset + 4] == b"\x89PNG":
                fields += [(offset + 16, 4, ">", 0), (offset + 20, 4, ">", 1)]
            else:
                fields += [(offset + 4, 4, "<", 0), (offset + 8, 4, "<", 1)]
    return fields


def with_size(data, ext, fields, size):
    out = bytearray(data)
    for offset, count, endian, axis in fields:
        value = size[axis] & ((1 << (8 * count)) - 1)
        out[offset:offset + count] = value.to_bytes(count, "big" if endian == ">" else "little")
    if ext == "png":
        out[29:33] = struct.pack(">I", zlib.crc32(bytes(out[12:29])) & 0xFFFFFFFF)
    return bytes(out)


def main():
    out_dir, per_picture, pictures = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    rng = random.Random(20261216)
    os.makedirs(out_dir, exist_ok=True)
    for picture in pictures:
        with open(picture, "rb") as f:
            data = f.read()
        name, ext = os.path.basename(picture).rsplit(".", 1)
        ext = ext.lower()
        fields = size_fields(data, ext)
        for n in range(per_picture):
            way = n % 3
            if way == 2 and fields:
                size = SIZES[(n // 3) % len(SIZES)]
                # A field at a time for some: a huge width with the real height, and so on.
                chosen = fields if (n // 3) % 2 == 0 else [f for f in fields if f[3] == (n // 6) % 2]
                mutated = with_size(data, ext, chosen or fields, size)
            elif way == 1:
                mutated = data[:rng.randrange(1, len(data))]
            else:
                mutated = bytearray(data)
                for _ in range(rng.randint(1, 4)):
                    limit = min(len(data), 1024) if rng.random() < 0.7 else len(data)
                    mutated[rng.randrange(limit)] ^= 1 << rng.randrange(8)
                mutated = bytes(mutated)
            with open(os.path.join(out_dir, "m%s%03d.%s" % (name, n, ext)), "wb") as f:
                f.write(mutated)


if __name__ == "__main__":
    main()
