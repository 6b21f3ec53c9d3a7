"""Compares two PNG pictures pixel by pixel, with nothing but the standard library.

Reads 8-bit greyscale, RGB and RGBA pictures, not interlaced (what the game and the browser
write). A pixel differs when any channel differs by more than `tolerance` (0-255).
"""
import struct
import zlib


def read_png(data):
    """(width, height, rows): rows are lists of bytes, 4 per pixel (RGBA)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 6: 4, 4: 2}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError("unsupported PNG (depth %d, colour type %d)" % (depth, colour))
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if channels == 4:
            rows.append(bytes(line))
        else:
            out = bytearray()
            for x in range(width):
                px = line[x * channels:(x + 1) * channels]
                if channels == 1:
                    out += bytes((px[0], px[0], px[0], 255))
                elif channels == 2:
                    out += bytes((px[0], px[0], px[0], px[1]))
                else:
                    out += bytes(px) + b"\xff"
            rows.append(bytes(out))
    return width, height, rows


def compare(a_bytes, b_bytes, tolerance):
    """(pixels differing by more than tolerance, all pixels, largest channel difference);
    raises ValueError when the sizes differ."""
    wa, ha, ra = read_png(a_bytes)
    wb, hb, rb = read_png(b_bytes)
    if (wa, ha) != (wb, hb):
        raise ValueError("sizes differ: %dx%d against %dx%d" % (wa, ha, wb, hb))
    differing, largest = 0, 0
    for la, lb in zip(ra, rb):
        if la == lb:
            continue
        for x in range(0, len(la), 4):
            d = max(abs(la[x + k] - lb[x + k]) for k in range(4))
            if d:
                largest = max(largest, d)
                if d > tolerance:
                    differing += 1
    return differing, wa * ha, largest
