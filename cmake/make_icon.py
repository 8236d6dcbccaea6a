#!/usr/bin/env python3
"""Writes a small .ico (16 and 32 px, 32-bit) of a rounded tile: make_icon.py out.ico 0xRRGGBB"""
import struct
import sys


def tile(n, rgb):
    r, g, b = (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255
    radius = n / 5
    rows = []
    for y in range(n - 1, -1, -1):  # bottom-up
        row = b''
        for x in range(n):
            cx = min(max(x + 0.5, radius), n - radius)
            cy = min(max(y + 0.5, radius), n - radius)
            inside = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius
            band = n * 0.3 <= y < n * 0.42 or n * 0.58 <= y < n * 0.7
            if not inside:
                row += b'\0\0\0\0'
            elif band and n * 0.22 <= x < n * 0.78:
                row += bytes((255, 255, 255, 255))
            else:
                row += bytes((b, g, r, 255))
        rows.append(row)
    pixels = b''.join(rows)
    mask = b'\0' * (((n + 31) // 32) * 4 * n)
    header = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def main():
    out, rgb = sys.argv[1], int(sys.argv[2], 16)
    images = [(16, tile(16, rgb)), (32, tile(32, rgb))]
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, img in images:
        data += struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    for _, img in images:
        data += img
    with open(out, 'wb') as f:
        f.write(data)


main()
