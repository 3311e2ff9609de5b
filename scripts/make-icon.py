#!/usr/bin/env python3
"""Draws Kerrow's icon: a sheet of text pages with a row of asterisks, the separator that
every exported page starts with. Writes a 32 x 32, 16-colour .ico (one image).

    python3 scripts/make-icon.py res/Kerrow.ico
"""
import struct
import sys

SIZE = 32
# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_GREY, NAVY, RED, WHITE = 0, 8, 4, 9, 15
TRANSPARENT = None


def draw():
    pixels = [[TRANSPARENT] * SIZE for _ in range(SIZE)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                pixels[y][x] = colour

    def sheet(x0, y0, x1, y1):
        rect(x0, y0, x1, y1, BLACK)
        rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, WHITE)

    # Two pages behind, one in front.
    sheet(10, 1, 29, 24)
    sheet(6, 4, 25, 27)
    sheet(2, 7, 21, 30)
    # The front page: a row of asterisks, then lines of text.
    for x in range(5, 20, 4):
        for dx, dy in ((0, 0), (0, -1), (0, 1), (-1, 0), (1, 0), (-1, -1), (1, 1), (-1, 1), (1, -1)):
            pixels[10 + dy][x + dx] = RED
    for y, end in ((14, 18), (17, 19), (20, 16), (23, 19), (26, 14)):
        rect(4, y, end, y, NAVY if y == 14 else DARK_GREY)
    return pixels


def encode(pixels):
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    colour_rows = []
    mask_rows = []
    for row in reversed(pixels):  # bitmaps are stored bottom-up
        nibbles = [0 if p is None else p for p in row]
        colour_rows.append(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, SIZE, 2)))
        bits = 0
        for p in row:
            bits = (bits << 1) | (1 if p is None else 0)
        mask_rows.append(bits.to_bytes(SIZE // 8, "big"))
    image = header + palette + b"".join(colour_rows) + b"".join(mask_rows)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(encode(draw()))
