#!/usr/bin/env python3
"""squeeze.py's pictures: a twin is used only when it decodes to the original's RGBA pixels, and
squeezing a hard link leaves the file it links to as it was (the site's resource packages are
hard links into the build's resource folder, which the desktop's tests read).

Needs cwebp, dwebp and pngtopam (scripts/packages-web.txt); ./test runs it with the web part.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import squeeze  # noqa: E402


def write_png(path, w, h, channels, pixels):
    """An 8-bit RGB (3) or RGBA (4) PNG, deflated at zlib's default as rsvg-convert writes."""
    stride = w * channels
    raw = b"".join(b"\0" + bytes(pixels[y * stride:(y + 1) * stride]) for y in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", w, h, 8, 6 if channels == 4 else 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) +
                chunk(b"IEND", b""))


def picture(w, h, hidden_colour=True):
    """RGBA bytes with a smooth part (so a twin comes out smaller) and, every third pixel, alpha 0
    over a colour that is not black."""
    out = []
    for y in range(h):
        for x in range(w):
            i = y * w + x
            out += [(x * 4) & 255, (y * 4) & 255, 128, 0 if hidden_colour and i % 3 == 0 else 255]
    return out


class Squeeze(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="squeeze-test-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_webp_twins(self):
        write_png(self.path("a.png"), 24, 16, 4, picture(24, 16))
        cases = [(["-exact"], True),  # every channel kept
                 ([], False)]         # the colour under alpha 0 dropped: visible where filtered
        for flags, same in cases:
            with self.subTest(flags=flags):
                subprocess.run(["cwebp", "-quiet", "-lossless"] + flags + [self.path("a.png"), "-o", self.path("a.webp")],
                               check=True)
                self.assertEqual(squeeze.same_pixels(self.path("a.png"), self.path("a.webp")), same)

    def test_png_forms(self):
        opaque = picture(8, 8, hidden_colour=False)
        write_png(self.path("rgba.png"), 8, 8, 4, opaque)
        rgb = [v for i, v in enumerate(opaque) if i % 4 != 3]
        write_png(self.path("rgb.png"), 8, 8, 3, rgb)
        self.assertTrue(squeeze.same_pixels(self.path("rgba.png"), self.path("rgb.png")))
        rgb[5] ^= 1
        write_png(self.path("rgb.png"), 8, 8, 3, rgb)
        self.assertFalse(squeeze.same_pixels(self.path("rgba.png"), self.path("rgb.png")))
        write_png(self.path("wide.png"), 16, 4, 4, opaque)  # the same bytes in another shape
        self.assertFalse(squeeze.same_pixels(self.path("rgba.png"), self.path("wide.png")))

    def test_squeezing_a_link_replaces_the_link_only(self):
        write_png(self.path("art.png"), 64, 64, 4, picture(64, 64))
        with open(self.path("art.png"), "rb") as f:
            art = f.read()
        os.link(self.path("art.png"), self.path("pack.png"))
        os.makedirs(self.path("cache"))
        old, new = squeeze.squeeze_picture(self.path("pack.png"), self.path("cache"), "test")
        self.assertLess(new, old)
        with open(self.path("art.png"), "rb") as f:
            self.assertEqual(f.read(), art)
        self.assertTrue(squeeze.same_pixels(self.path("art.png"), self.path("pack.png")))


if __name__ == "__main__":
    unittest.main()
