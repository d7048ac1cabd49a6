#!/usr/bin/env python3
"""Builds the Windows icon, davlo-stopwatch.ico, from the project's PNG renderings of its artwork: nine
images, 32 and 16 px in 16 colours, 48, 32 and 16 px in 256 colours, and 256, 48, 32 and 16 px in 32-bit
colour. Standard library only. Run after resources/make-icons.sh; the .ico is committed.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.join(HERE, "..", "icons")

# The 16 colours of the classic Windows palette.
VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
         (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
         (255, 0, 255), (0, 255, 255), (255, 255, 255)]
# 256 colours: a 6 x 6 x 6 cube, a ramp of greys, and the display's own green.
CUBE = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
PALETTE256 = CUBE + [(i * 255 // 38, i * 255 // 38, i * 255 // 38) for i in range(1, 38)] + [(29, 223, 4)] * 3


def read_png(path):
    """RGBA rows of an 8-bit, non-interlaced RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour == 6 and interlace == 0, path
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up = previous[x]
            corner = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[i:i + 4]) for i in range(0, stride, 4)])
        previous = line
    return rows, data


def nearest(palette, colour):
    return min(range(len(palette)), key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], colour)))


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def and_mask(rows):
    size = len(rows)
    out = b""
    for row in reversed(rows):
        bits = bytearray((size + 7) // 8)
        for x, (_, _, _, a) in enumerate(row):
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += padded(bytes(bits))
    return out


def dib(rows, bits):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, 0, 0, 0, 0, 0)
    if bits == 32:
        pixels = b"".join(padded(bytes(v for r, g, b, a in row for v in (b, g, r, a))) for row in reversed(rows))
        return header + pixels + and_mask(rows)
    palette = VGA16 if bits == 4 else PALETTE256
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    cache = {}
    body = b""
    for row in reversed(rows):
        # Composite over black, as the mask hides what is transparent anyway.
        indexes = []
        for r, g, b, a in row:
            colour = (r * a // 255, g * a // 255, b * a // 255)
            if colour not in cache:
                cache[colour] = nearest(palette, colour)
            indexes.append(cache[colour])
        if bits == 8:
            body += padded(bytes(indexes))
        else:
            packed = bytearray((size + 1) // 2)
            for x, index in enumerate(indexes):
                packed[x // 2] |= index << (4 if x % 2 == 0 else 0)
            body += padded(bytes(packed))
    return header + table + body + and_mask(rows)


def main():
    images = []
    for size, bits in ((32, 4), (16, 4), (48, 8), (32, 8), (16, 8), (256, 32), (48, 32), (32, 32), (16, 32)):
        rows, png = read_png(os.path.join(ICONS, f"{size}.png"))
        assert len(rows) == size
        data = png if size == 256 else dib(rows, bits)  # The large image is stored as PNG, as usual.
        images.append((size, bits, data))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, bits, data in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 16 if bits == 4 else 0, 0, 1, bits,
                               len(data), offset)
        offset += len(data)
        blobs += data
    with open(os.path.join(HERE, "davlo-stopwatch.ico"), "wb") as f:
        f.write(directory + entries + blobs)


if __name__ == "__main__":
    main()
