"""Writes favicon.ico, the pages' icon for browsers and tools that ask for
/favicon.ico by name: the picture of web/favicon.svg (a ball over a white
floor on dark grey) drawn at 32×32 and stored as PNG inside the ICO, with
Python's own zlib. Run by the browser build.

Usage: make_favicon.py OUTPUT.ico
"""

import struct
import sys
import zlib

SIZE = 32  # pixels a side
BACKGROUND = (0x22, 0x22, 0x22, 0xFF)
FLOOR = (0xEE, 0xEE, 0xEE, 0xFF)
BALL = (0xDD, 0x88, 0x44, 0xFF)
# In the SVG's 16-unit square: the floor's rows and the ball's centre and radius.
FLOOR_ROWS = (11, 14)
BALL_CENTRE = (8, 6.5)
BALL_RADIUS = 3.5
SCALE = SIZE / 16


def pixel(column, row):
    x, y = (column + 0.5) / SCALE, (row + 0.5) / SCALE
    if (x - BALL_CENTRE[0]) ** 2 + (y - BALL_CENTRE[1]) ** 2 <= BALL_RADIUS ** 2:
        return BALL
    if FLOOR_ROWS[0] <= y < FLOOR_ROWS[1] and 2 <= x < 14:
        return FLOOR
    return BACKGROUND


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(channel for colour in row for channel in colour) for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(image):
    directory = struct.pack("<HHH", 0, 1, 1)  # reserved, icon, one image
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), len(directory) + 16)
    return directory + entry + image


def main():
    if len(sys.argv) != 2:
        print("usage: make_favicon.py OUTPUT.ico", file=sys.stderr)
        return 2
    rows = [[pixel(column, row) for column in range(SIZE)] for row in range(SIZE)]
    with open(sys.argv[1], "wb") as output:
        output.write(ico(png(rows)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
