#!/usr/bin/env python3
"""Draws the busy window's moving progress strip and writes it as an
animated GIF (255 x 20 pixels): a sunken track in which a group of blue
blocks slides from left to right and comes in again from the left.

Usage: scripts/make-busy-strip.py [OUTPUT]   (default: data/busy.gif)

Plain Python: the picture is drawn into palette indices and LZW-encoded here.
The output is the same on every run, so the committed file can be checked
against the script.
"""

import os
import struct
import sys

WIDTH, HEIGHT = 255, 20
FRAMES = 30            # one pass of the blocks through the track
DELAY = 6              # hundredths of a second per frame
BLOCK, GAP, COUNT = 8, 3, 5
STEP = (WIDTH + COUNT * (BLOCK + GAP)) // FRAMES + 1

# Palette: 0 face, 1 dark edge, 2 light edge, 3 track, 4..7 blue shades.
PALETTE = [
    (0xD4, 0xD0, 0xC8),
    (0x80, 0x80, 0x80),
    (0xFF, 0xFF, 0xFF),
    (0xF4, 0xF4, 0xF0),
    (0x1C, 0x4E, 0xA8),
    (0x2F, 0x6B, 0xD0),
    (0x5A, 0x8E, 0xE6),
    (0x9B, 0xBC, 0xF2),
]


def frame(n):
    px = [[3] * WIDTH for _ in range(HEIGHT)]
    # Sunken border: dark top and left, light bottom and right.
    for x in range(WIDTH):
        px[0][x] = 1
        px[HEIGHT - 1][x] = 2
    for y in range(HEIGHT):
        px[y][0] = 1
        px[y][WIDTH - 1] = 2
    head = n * STEP - COUNT * (BLOCK + GAP)
    for b in range(COUNT):
        left = head + b * (BLOCK + GAP)
        for x in range(max(left, 2), min(left + BLOCK, WIDTH - 2)):
            for y in range(3, HEIGHT - 3):
                # Lighter towards the top: a rounded look.
                shade = 7 if y == 3 else 6 if y < 7 else 5 if y < 13 else 4
                px[y][x] = shade
    return [i for row in px for i in row]


def lzw(indices, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bit_buf = 0
    bit_len = 0

    def emit(code, width):
        nonlocal bit_buf, bit_len
        bit_buf |= code << bit_len
        bit_len += width
        while bit_len >= 8:
            out.append(bit_buf & 0xFF)
            bit_buf >>= 8
            bit_len -= 8

    table = {}
    next_code = end + 1
    width = min_code_size + 1
    emit(clear, width)
    prefix = None
    for c in indices:
        key = (prefix, c)
        if prefix is not None and key in table:
            prefix = table[key]
            continue
        if prefix is None:
            prefix = c
            continue
        emit(prefix, width)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear, width)
            table = {}
            next_code = end + 1
            width = min_code_size + 1
        prefix = c
    if prefix is not None:
        emit(prefix, width)
    emit(end, width)
    if bit_len:
        out.append(bit_buf & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def gif():
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", WIDTH, HEIGHT, 0x80 | 0x70 | 2, 0, 0)  # 8-colour global table
    for r, g, b in PALETTE:
        out += bytes((r, g, b))
    # Loop for ever.
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for n in range(FRAMES):
        out += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x04, DELAY, 0, 0)  # keep the frame
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, WIDTH, HEIGHT, 0)
        out.append(3)
        out += sub_blocks(lzw(frame(n), 3))
    out.append(0x3B)
    return bytes(out)


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "busy.gif")
    with open(target, "wb") as f:
        f.write(gif())


if __name__ == "__main__":
    main()
