#!/usr/bin/env python3
"""Checks the built resource folder.

ManifestOutputs  every manifest row was built: pictures at their pixel size, real sounds, particle
                 descriptions the engine can read, the fonts with their licences; nothing else lies there.
GameNames        every file name the game code asks for (string literals in game/, %d patterns
                 expanded over their item numbers) exists, so a new name cannot be forgotten.
LayoutFit        the pixel sizes fit the layout: thumbnails, buttons and cards do not overlap their
                 neighbours, the phone's screen opening frames the captured picture, the characters
                 have transparent eye openings and the spa tools have their working ends in place.
ArtFit           the pictures look right where the game shows them: items carried from the makeup
                 stage into the dress-up stage look alike, worn shoes stay on the legs, the walking
                 girl's hair hangs behind her, the phone's bezel is dark all round, the two share
                 buttons differ, the titles keep clear of their crescent, the menu background's
                 lantern garland keeps clear of the title and of the games-link cards, every
                 thumbnail sits inside its card's frame with a margin (earring pairs apart), no
                 worn picture is cut at its edge, the makeup close-up keeps every worn picture on
                 the screen at the top and sides, and the girl's white top never shows beside a
                 dress.

Usage: check_resources.py GROUP, with MOONLIT_RESOURCE_DIR and MOONLIT_SOURCE_DIR set.
"""

import os
import plistlib
import re
import functools
import math
import struct
import sys
import tempfile
import unittest
import zlib

RES = os.environ.get("MOONLIT_RESOURCE_DIR", "")
SRC = os.environ.get("MOONLIT_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SRC, "assets", "tools"))
import assets  # noqa: E402  (the pipeline's own manifest reader)

ROWS = assets.read_manifest(os.path.join(SRC, "assets", "manifest.tsv"))
BY_NAME = {r.output: r for r in ROWS}

# Files the game writes at run time rather than reads from the resource folder: the saved photo,
# named in its one home.
with open(os.path.join(SRC, "game", "core", "saved_photo.h"), encoding="utf-8") as f:
    RUNTIME_OUTPUTS = set(re.findall(r'kSavedPhotoFile\[\] = "([^"]+)"', f.read()))


def res(name):
    return os.path.join(RES, name)


def size_of(name):
    return assets.png_size(res(name))


# ------------------------------------------------------------------------------------------------
# A small PNG reader (8-bit RGBA, as rsvg-convert writes), for alpha look-ups.
# ------------------------------------------------------------------------------------------------

class Png:
    def __init__(self, path, max_row=None):
        with open(path, "rb") as f:
            data = f.read()
        pos, idat = 8, []
        while pos < len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            if kind == b"IHDR":
                self.width, self.height, depth, colour = struct.unpack(">IIBB", body[:10])
                if depth != 8 or colour != 6:
                    raise ValueError("%s: expected 8-bit RGBA" % path)
            elif kind == b"IDAT":
                idat.append(body)
            pos += 12 + length
        raw = zlib.decompress(b"".join(idat))
        stride = self.width * 4
        rows = self.height if max_row is None else min(self.height, max_row + 1)
        self.rows = []
        prev = bytearray(stride)
        for y in range(rows):
            start = y * (stride + 1)
            ftype, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
            if ftype == 1:
                for i in range(4, stride):
                    line[i] = (line[i] + line[i - 4]) & 255
            elif ftype == 2:
                for i in range(stride):
                    line[i] = (line[i] + prev[i]) & 255
            elif ftype == 3:
                for i in range(stride):
                    left = line[i - 4] if i >= 4 else 0
                    line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
            elif ftype == 4:
                for i in range(stride):
                    a = line[i - 4] if i >= 4 else 0
                    b = prev[i]
                    c = prev[i - 4] if i >= 4 else 0
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                    line[i] = (line[i] + pred) & 255
            self.rows.append(line)
            prev = line

    def alpha(self, x, y):
        return self.rows[int(y)][int(x) * 4 + 3]

    def rgba(self, x, y):
        i = int(x) * 4
        return tuple(self.rows[int(y)][i:i + 4])

    def opaque(self, threshold=128):
        """The set of (x, y) whose alpha is above the threshold."""
        return {(x, y) for y, row in enumerate(self.rows) for x in range(self.width)
                if row[x * 4 + 3] > threshold}


# ------------------------------------------------------------------------------------------------
# Boxes in design space (y up), as the engine computes them for a sprite.
# ------------------------------------------------------------------------------------------------

def box(name, x, y, scale=1.0, anchor=(0.5, 0.5)):
    sx, sy = scale if isinstance(scale, tuple) else (scale, scale)
    w, h = size_of(name)
    w, h = w * sx, h * sy
    left, bottom = x - anchor[0] * w, y - anchor[1] * h
    return (left, bottom, left + w, bottom + h, name)


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


class Layout(unittest.TestCase):
    def assertNoOverlap(self, boxes, what):
        for i in range(len(boxes)):
            for j in range(i + 1, len(boxes)):
                self.assertFalse(overlap(boxes[i], boxes[j]),
                                 "%s: %s and %s overlap (%s / %s)" % (
                                     what, boxes[i][4], boxes[j][4],
                                     [round(v) for v in boxes[i][:4]],
                                     [round(v) for v in boxes[j][:4]]))


# ------------------------------------------------------------------------------------------------

class ManifestOutputs(unittest.TestCase):
    def test_every_row_is_built_with_its_manifest_size(self):
        for row in ROWS:
            with self.subTest(row.output):
                self.assertTrue(os.path.isfile(res(row.output)), "missing " + row.output)
                if row.output.endswith(".png"):
                    self.assertEqual(size_of(row.output), (row.width, row.height))

    def test_resource_folder_holds_only_manifest_outputs(self):
        found = set()
        for root, _, files in os.walk(RES):
            for f in files:
                found.add(os.path.relpath(os.path.join(root, f), RES))
        self.assertEqual(sorted(found - set(BY_NAME)), [])

    def test_sounds_are_real_files_of_their_format(self):
        for row in ROWS:
            if not row.output.endswith((".mp3", ".wav")):
                continue
            with self.subTest(row.output):
                with open(res(row.output), "rb") as f:
                    head = f.read(64)
                if row.output.endswith(".wav"):
                    self.assertEqual((head[:4], head[8:12]), (b"RIFF", b"WAVE"))
                    channels, rate = struct.unpack("<HI", head[22:28])
                    bytes_per_second = struct.unpack("<I", head[28:32])[0]
                    data_len = os.path.getsize(res(row.output)) - 44
                    self.assertLessEqual(data_len / bytes_per_second, 2.0)
                else:
                    frame = head.find(b"\xff")
                    self.assertTrue(head[:3] == b"ID3" or (frame >= 0 and head[frame + 1] & 0xE0 == 0xE0),
                                    "no MP3 header")
                self.assertGreater(os.path.getsize(res(row.output)), 1000)

    def test_particle_descriptions_are_usable(self):
        continuous = {"shower_particle.plist", "steam.plist"}
        for row in ROWS:
            if not row.output.endswith(".plist"):
                continue
            with self.subTest(row.output):
                with open(res(row.output), "rb") as f:
                    d = plistlib.load(f)
                self.assertGreater(d["maxParticles"], 0)
                self.assertGreater(d["particleLifespan"], 0)
                self.assertIn(d.get("emitterType", 0), (0, 1))
                self.assertTrue(os.path.isfile(res(d["textureFileName"])), d["textureFileName"])
                if row.output in continuous:
                    self.assertEqual(d["duration"], -1, "runs until moved away")
                else:
                    self.assertTrue(0 < d["duration"] <= 1.0, "a burst ends by itself")
                    emitted = d["maxParticles"] * d["duration"] / d["particleLifespan"]
                    self.assertGreaterEqual(emitted, 5, "a burst shows something")

    def test_fonts_are_truetype_or_opentype_with_their_licences_beside_them(self):
        for font in ("fonts/Marker Felt.ttf", "fonts/Comic Neue Bold.otf"):
            with self.subTest(font):
                with open(res(font), "rb") as f:
                    self.assertIn(f.read(4), (b"\x00\x01\x00\x00", b"true", b"OTTO"))
                licence = os.path.splitext(font)[0] + " - LICENSE.txt"
                with open(res(licence), encoding="utf-8") as f:
                    self.assertIn("Open Font License", f.read())


# ------------------------------------------------------------------------------------------------

# Item numbers a %d pattern runs over: languages, photo backgrounds and loading frames have their
# own counts, everything else is an item number 1..10.
PATTERN_RANGES = [(r"^Language_", 11), (r"^Main-BG-", 5), (r"^Bird-", 5), (r"^Loading-", 4)]
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*\.(?:png|mp3|wav|plist|ttf))"')


def strip_comments(code):
    """C++ source without its comments (string literals kept), so examples in comments don't count."""
    out, i, n = [], 0, len(code)
    while i < n:
        c = code[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and code[j] != c:
                j += 2 if code[j] == "\\" else 1
            out.append(code[i:j + 1])
            i = j + 1
        elif code.startswith("//", i):
            i = code.find("\n", i)
            i = n if i < 0 else i
        elif code.startswith("/*", i):
            j = code.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        else:
            out.append(c)
            i += 1
    return "".join(out)


def names_in_game_code():
    names = set()
    for root, _, files in os.walk(os.path.join(SRC, "game")):
        for f in files:
            if f.endswith((".cpp", ".h")):
                with open(os.path.join(root, f), encoding="utf-8") as fh:
                    names.update(LITERAL.findall(strip_comments(fh.read())))
    return names


def expand(name):
    if "%d" not in name:
        return [name]
    count = next((n for rx, n in PATTERN_RANGES if re.search(rx, name)), 10)
    return [name.replace("%d", str(k)) for k in range(1, count + 1)]


class GameNames(unittest.TestCase):
    def test_every_name_the_game_asks_for_exists(self):
        literals = names_in_game_code()
        self.assertTrue(literals, "no resource names found in game/: the scan is broken")
        missing = sorted(n for lit in literals for n in expand(lit)
                         if n not in RUNTIME_OUTPUTS and not os.path.isfile(res(n)))
        self.assertEqual(missing, [], "names in the game code with no resource file")

    def test_every_name_is_in_the_manifest(self):
        unlisted = sorted(n for lit in names_in_game_code() for n in expand(lit)
                          if n not in RUNTIME_OUTPUTS and n not in BY_NAME)
        self.assertEqual(unlisted, [], "names in the game code that the manifest does not list")


# ------------------------------------------------------------------------------------------------

# Worn pictures: the numbered items of a worn pattern (prefix, item number, suffix).
WORN = re.compile(r"^(.*?)(\d+)(_[Uu]se_lumorix\.png)$")

MAKEUP_THUMBS = {  # pattern: (scale, slot columns of the item panel)
    "Lence %d_Penal_lumorix.png": (1.0, [[925, 810, 695, 580, 465]]),
    "Eye Lash %d_Penal_lumorix.png": (0.8, [[915, 810, 695, 580, 465], [920, 810, 695, 580, 465]]),
    "Eye Shadow %d_Penal_lumorix.png": (0.7, [[925, 810, 695, 580, 465]]),
    "Hair %d_Penal_lumorix.png": (0.6, [[925, 810, 695, 580, 465], [915, 800, 685, 570, 455]]),
    "Lip %d_Penal_lumorix.png": (0.6, [[925, 810, 695, 580, 465]]),
    "Blusher %d_Penal_lumorix.png": (0.7, [[925, 810, 695, 580, 465]]),
    "Earing %d_Penal 2_lumorix.png": (0.7, [[925, 810, 695, 580, 465]]),
    "Neckless %d_Penal_lumorix.png": (0.6, [[925, 810, 695, 580, 465], [915, 810, 695, 580, 450],
                                            [920, 810, 695, 580, 465]]),
}
DRESS_THUMBS = {
    "Hair %d_Penal_lumorix.png": [[755, 650, 530, 400, 280], [750, 650, 530, 400, 280], [740, 630, 540, 400, 280]],
    "Dress %d_Penal_lumorix.png": [[750, 620, 495, 375, 255]],
    "Earing %d_Penal_lumorix.png": [[750, 630, 515, 415, 300]],
    "Neckless %d_Penal_lumorix.png": [[730, 630, 530, 420, 300]],
    "Shoe_panel_%d_lumorix.png": [[745, 610, 485, 365, 250], [740, 610, 485, 365, 250], [725, 610, 485, 365, 260]],
    "Braclate %d_Penal_lumorix.png": [[745, 610, 485, 365, 250], [725, 610, 485, 365, 260]],
}


class LayoutFit(Layout):
    def test_full_screen_backgrounds_are_768_by_1024(self):
        rx = re.compile(r"I[ -]?Pad[ -]?Size|IPadSize|Background|^Main-BG-|^black_bg_")
        matched = [r.output for r in ROWS if r.output.endswith(".png") and rx.search(r.output)]
        self.assertGreaterEqual(len(matched), 13)
        for name in matched:
            self.assertEqual(size_of(name), (768, 1024), name)

    def test_layers_of_one_worn_pattern_share_one_size(self):
        groups = {}
        for r in ROWS:
            m = WORN.match(r.output)
            if m:
                groups.setdefault(m.group(1) + "%d" + m.group(3), set()).add(size_of(r.output))
        self.assertGreaterEqual(len(groups), 17, "the worn patterns were not recognised")
        for pattern, sizes in groups.items():
            self.assertEqual(len(sizes), 1, "%s comes in sizes %s" % (pattern, sizes))

    def thumb_column(self, pattern, scale, ys, mark=True):
        for page in (range(1, 6), range(6, 11)):
            boxes = [box(pattern % k, 715, y, scale) for k, y in zip(page, ys)]
            self.assertNoOverlap(boxes, pattern + " column")
            for b in boxes:
                self.assertLessEqual(b[2], 768, b[4] + " sticks out of the screen")
                self.assertGreaterEqual(b[0], 620, b[4] + " leaves the side panel")
        if mark:
            marks = [box("getitem_free_1.png", 715, y) for y in ys]
            self.assertNoOverlap(marks, "video marks")
            w, h = size_of(pattern % 6)
            mw, mh = size_of("getitem_free_1.png")
            self.assertGreaterEqual(mw, 0.8 * w * scale, "the video mark covers its thumbnail")

    def test_makeup_thumbnails_fit_their_column(self):
        for pattern, (scale, columns) in MAKEUP_THUMBS.items():
            for ys in columns:
                with self.subTest(pattern=pattern, ys=ys):
                    self.thumb_column(pattern, scale, ys)

    def test_dress_up_thumbnails_fit_their_column(self):
        for pattern, columns in DRESS_THUMBS.items():
            for ys in columns:
                with self.subTest(pattern=pattern, ys=ys):
                    self.thumb_column(pattern, 0.6, ys)

    def test_settings_fans_do_not_overlap(self):
        main = [box("Setting-Button_lumorix.png", 700, 200, 1.2)] + [
            box(n, 700, 200 + 120 * i, 1.0) for i, n in enumerate(
                ["Rate-Us_lumorix.png", "Sound-On.png", "main_Share-Button_lumorix.png", "More_lumorix.png"], 1)]
        self.assertNoOverlap(main, "main-menu fan")
        stage = [box("Setting-Button_lumorix.png", 60, 960, 1.2)] + [
            box(n, 60 + 120 * i, 960, 1.0) for i, n in enumerate(
                ["Menu-Button_lumorix.png", "Sound-Off.png", "main_Share-Button_lumorix.png", "More_lumorix.png"], 1)]
        self.assertNoOverlap(stage, "in-game fan")
        self.assertEqual(size_of("Sound-On.png"), size_of("Sound-On_lumorix.png"))

    def test_main_menu_buttons_do_not_overlap(self):
        self.assertNoOverlap([box("Play-Button_lumorix.png", 150, 200, 1.0),
                              box("video_ads_button_lumorix.png", 400, 200, 1.0),
                              box("Multi_Button_lumorix.png", 545, 200, 1.1),
                              box("Setting-Button_lumorix.png", 700, 200, 1.2)], "main menu")

    def test_dress_up_category_buttons_do_not_overlap(self):
        names = ["Dress button_lumorix.png", "Earing Button_lumorix.png", "Hair Button_lumorix.png",
                 "Neckless button_lumorix.png", "shoe Buttoon_lumorix.png", "Braclate Button_lumorix.png"]
        boxes = [box(n, 70, y) for n, y in zip(names, [820, 690, 560, 430, 300, 170])]
        boxes.append(box("video_ads_button_lumorix.png", 200, 820, 0.7))
        self.assertNoOverlap(boxes, "dress-up buttons")

    def test_makeup_bar_pages_do_not_overlap(self):
        nxt = ("down_panal_next_button_lumorix.png", 735.422363, 270.334534)
        back = ("down_panal_back_button_lumorix.png", 30, 270.334534)
        pages = [
            [("Lence-Tool-Penal_lumorix.png", 150, 180), ("Eye-Lash-Tool-Penal_lumorix.png", 600, 210), nxt],
            [("Eye-Shadow-Tool_lumorix.png", 150, 230), ("Comb-Tool-penal_lumorix.png", 380, 180),
             ("Lipstick-Penal_lumorix.png", 650, 220), nxt, back],
            [("Blusher-Tool-Penal_lumorix.png", 150, 200), ("Earing-Tool-Penal_lumorix.png", 380, 200),
             ("Neckless-Tool-Penal_lumorix.png", 650, 210), back],
        ]
        for page in pages:
            self.assertNoOverlap([box(n, x, y, 0.6 if "panal" in n else 1.0) for n, x, y in page], "bar page")

    def test_level_screen_cards_are_clear_targets(self):
        top = (0.5, 1.0)
        cards = [box("Level 1-Spa.png", 185.326, 379.218, anchor=top),
                 box("Level-2-Makeup.png", 519.777, 584.880, anchor=top),
                 box("Level-3-Dressup.png", 188.321, 861.426, anchor=top),
                 box("Level-4-Camera.png", 539.744, 985.223, anchor=top),
                 box("Next_lumorix.png", 700.431, 700),
                 box("Home-Button_lumorix.png", 60, 950)]
        self.assertNoOverlap(cards, "level screen")
        for b in cards[:4]:
            self.assertGreaterEqual(min(b[2] - b[0], b[3] - b[1]), 200, b[4] + " is a big target")
            self.assertGreaterEqual(b[1], 0)

    def test_language_buttons_and_close_do_not_overlap(self):
        grid = [(180, 740), (380, 740), (580, 740), (180, 570), (380, 570), (580, 570),
                (180, 400), (380, 400), (580, 400), (180, 235), (380, 235)]
        boxes = [box("Language_%d_lumorix.png" % n, x, y, 0.7) for n, (x, y) in enumerate(grid, 1)]
        boxes.append(box("PopUp_Close_lumorix.png", 670, 860, 0.9, anchor=(0.5, 1.0)))
        self.assertNoOverlap(boxes, "language popup")
        panel = box("popup_lumorix.png", 384, 512)
        for b in boxes:
            self.assertTrue(panel[0] <= b[0] and b[2] <= panel[2] and panel[1] <= b[1] and b[3] <= panel[3],
                            b[4] + " lies outside the popup")

    def test_photo_popup_buttons_do_not_overlap(self):
        self.assertNoOverlap([box("FaceBook_sharing_lumorix.png", 260, 280, 0.8),
                              box("video_ads_button_lumorix.png", 390, 280, 0.8),
                              box("Twitter_sharing_lumorix.png", 510, 280, 0.8)], "share row")

    def test_games_link_thumbnails_fit_their_quarter(self):
        top = (0.5, 1.0)
        boxes = [box("linkgameonenew.png", 170, 890, anchor=top), box("linkgametwonew.png", 600, 890, anchor=top),
                 box("linkgamethreenew.png", 170, 490, anchor=top), box("linkgamefournew.png", 600, 490, anchor=top)]
        self.assertNoOverlap(boxes + [box("Previous_lumorix.png", 100, 958),
                                      box("video_ads_button_lumorix.png", 700.431, 958.251, 0.9)], "games link")
        for b in boxes:
            self.assertTrue(0 <= b[0] and b[2] <= 768 and b[1] >= 0, b[4])

    def test_phone_screen_opening_frames_the_captured_picture(self):
        # The popup shows the 768 x 1024 capture at (384, 540) scaled (0.5, 0.68), and the frame at
        # (384, 550) scaled 0.55: map the capture's edges into the frame's pixels.
        w, h = size_of("IPhone_6S_Rose_Gold_lumorix.png")
        png = Png(res("IPhone_6S_Rose_Gold_lumorix.png"))
        k = 0.55
        left = w / 2 + (384 - 768 * 0.5 / 2 - 384) / k
        right = w / 2 + (384 + 768 * 0.5 / 2 - 384) / k
        top = h / 2 - (540 + 1024 * 0.68 / 2 - 550) / k
        bottom = h / 2 - (540 - 1024 * 0.68 / 2 - 550) / k
        for fx in (0.02, 0.5, 0.98):
            for fy in (0.02, 0.5, 0.98):
                x, y = left + fx * (right - left), top + fy * (bottom - top)
                self.assertEqual(png.alpha(x, y), 0, "opening not transparent at %d,%d" % (x, y))
        for x, y in ((left - 4, (top + bottom) / 2), (right + 4, (top + bottom) / 2),
                     ((left + right) / 2, top - 4), ((left + right) / 2, bottom + 4)):
            self.assertEqual(png.alpha(x, y), 255, "frame missing just outside at %d,%d" % (x, y))

    def test_characters_have_transparent_eye_openings(self):
        # (picture, its centre, the eye midpoint in design space, face scale)
        cases = [("makeup_Character_lumorix.png", (375, 523), (375.014, 676.729), 1.0),
                 ("spa_character_lumorix.png", (385, 483), (383.001, 642.785), 1.0),
                 ("dress_Character_lumorix.png", (384, 520), (397.7, 916.6), 0.25)]
        for name, centre, eyes, s in cases:
            w, h = size_of(name)
            ex, ey = w / 2 + eyes[0] - centre[0], h / 2 - (eyes[1] - centre[1])
            png = Png(res(name), max_row=int(ey + 60 * s))
            for side in (-1, 1):
                with self.subTest(name=name, side=side):
                    self.assertEqual(png.alpha(ex + side * 102.5 * s, ey - 10 * s), 0)
                    self.assertEqual(png.alpha(ex + side * 102.5 * s, ey - 110 * s), 255, "brow skin")

    def test_spa_tools_have_their_working_end_at_the_marker_offset(self):
        # (tool, marker offset from the finger in design units): the tool picture is centred on the
        # finger, so some of the tool must be drawn within a few pixels of that point.
        cases = [("Eye Dark Part Remover_lumorix.png", (-45, 40)), ("Twizzer_use 2_lumorix.png", (-50, 50)),
                 ("Pimple Remover_Use_lumorix.png", (-120, 30)), ("Pimple Dot remover_lumorix.png", (-50, 20)),
                 ("Shower_lumorix.png", (-30, 30)), ("Stemer_lumorix.png", (-20, 30)),
                 ("Applier_lumorix.png", (0, 0)), ("Cream 2 Applier_lumorix.png", (0, 0))]
        for name, (dx, dy) in cases:
            with self.subTest(name):
                w, h = size_of(name)
                png = Png(res(name))
                x, y = w / 2 + dx, h / 2 - dy
                near = [png.alpha(x + i, y + j) for i in range(-6, 7, 3) for j in range(-6, 7, 3)
                        if 0 <= x + i < w and 0 <= y + j < h]
                self.assertTrue(near and max(near) == 255, "nothing drawn at the working end")
        mw, mh = size_of("1471709227_Star Red_lumorix.png")
        self.assertTrue(30 <= mw <= 48 and 30 <= mh <= 48, "the marker star is about 40 x 40")

    def test_spa_spots_do_not_touch_their_neighbours(self):
        pimples = [(395.980, 723.652), (323.100, 722.669), (361.037, 601.852), (468.860, 495.028),
                   (398.975, 403.179), (290.232, 491.034)]
        drops = [(370.995, 680.697), (500, 480), (420.913, 505.012), (350.026, 550.897), (265.165, 500.915)]
        hairs = [("Hair-1_Right-Wyw-Brow_lumorix.png", 268.190, 731.639), ("Hair-2_Left-Eye-Brow_lumorix.png", 284.164, 724.651),
                 ("hair-3_Left-Eye-Brow_lumorix.png", 333.083, 717.662), ("Hair-1_Right-Wyw-Brow_lumorix.png", 452.886, 711.672),
                 ("Hair-2_Right-Eye-Brow_lumorix.png", 487.829, 722.654), ("Hair-3_Right-Eye-Brow_lumorix.png", 526.765, 717.662)]
        self.assertNoOverlap([box("Pimple-Red-Part_lumorix.png", x, y) for x, y in pimples], "pimple marks")
        self.assertNoOverlap([box("Water_Drop_lumorix.png", x, y) for x, y in drops], "water drops")
        self.assertNoOverlap([box(n, x, y) for n, x, y in hairs], "eyebrow hairs")
        self.assertNoOverlap([box("Left Eye Dark part_lumorix.png", 281.168, 620.821),
                              box("Right Eye Dark Part_lumorix.png", 485.832, 621.820)], "dark circles")


# ------------------------------------------------------------------------------------------------
# Pictures drawn on the fly from the manifest's templates, for what a built file cannot show alone.
# ------------------------------------------------------------------------------------------------

def render_row(name, **changes):
    """The manifest row `name` rendered with some parameters changed."""
    row = BY_NAME[name]
    variant = assets.Row(0, row.output, row.source, dict(row.params, **changes), row.width, row.height)
    return _rendered(lambda path: assets.build_picture(variant, path, []))


def render_part(part, width, height):
    """One template fragment alone (in its own pixel space), as the pipeline expands it."""
    body = assets.expand(part, dict(assets.GLOBAL_DEFAULTS), [])
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
           '<g stroke="#4a2546" stroke-width="4" stroke-linejoin="round" stroke-linecap="round">%s</g></svg>'
           % (width, height, width, height, body))
    return _rendered(lambda path: assets.render_svg(svg, width, height, path))


THUMB = "svg/thumb.svg"


@functools.lru_cache(maxsize=None)
def thumb_frame():
    """The thumbnail card's view box (width, height), its defaults and the inside of its frame
    (x, y, width, height, corner radius), all read from the template."""
    with open(os.path.join(SRC, "assets", THUMB), encoding="utf-8") as f:
        text = f.read()
    view = [float(v) for v in re.search(r'viewBox="0 0 ([\d.]+) ([\d.]+)"', text).groups()]
    defaults = assets.parse_assignments(assets.DEFAULTS.search(text).group(1))
    inside = re.search(r'<clipPath id="cardclip"><rect x="([\d.]+)" y="([\d.]+)" width="([\d.]+)" '
                       r'height="([\d.]+)" rx="([\d.]+)"', text)
    return view, defaults, [float(v) for v in inside.groups()]


def render_thumb_item(row):
    """A thumbnail's item alone, as its card shows it but neither clipped nor on the card, and
    without the portrait it is worn on (backdrop=0)."""
    (vw, vh), defaults, _ = thumb_frame()
    params = dict(defaults, **row.params)
    params["backdrop"] = "0"
    body = assets.expand("svg/parts/thumb/%s.svg" % row.params["kind"], params, [])
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
           'width="%d" height="%d" viewBox="0 0 %g %g">%s</svg>' % (row.width, row.height, vw, vh, body))
    return _rendered(lambda path: assets.render_svg(svg, row.width, row.height, path))


def inset(u, v, rect):
    """How far the point (u, v) lies inside the rounded rectangle (x, y, w, h, r); negative outside."""
    x, y, w, h, r = rect
    qx, qy = abs(u - x - w / 2) - (w / 2 - r), abs(v - y - h / 2) - (h / 2 - r)
    return r - math.hypot(max(qx, 0), max(qy, 0)) - min(max(qx, qy), 0)


def _rendered(write):
    fd, path = tempfile.mkstemp(suffix=".png")
    os.close(fd)
    try:
        write(path)
        return Png(path)
    finally:
        os.remove(path)


def gap(a, b, limit):
    """Chebyshev distance in pixels between two pixel sets, or `limit` if it is at least that."""
    grown, r = set(a), 0
    while r < limit and not (grown & b):
        r += 1
        grown = {(x + dx, y + dy) for (x, y) in grown for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
    return r


def swept_box(name, x, y, degrees, anchor=(0.5, 0.5)):
    """Design-space box a sprite covers while it turns between -degrees and +degrees about its anchor."""
    w, h = size_of(name)
    corners = [((cx - anchor[0]) * w, (cy - anchor[1]) * h) for cx in (0, 1) for cy in (0, 1)]
    xs, ys = [], []
    for step in range(-10, 11):
        a = math.radians(degrees * step / 10)
        for px, py in corners:
            xs.append(x + px * math.cos(a) + py * math.sin(a))
            ys.append(y - px * math.sin(a) + py * math.cos(a))
    return (min(xs), min(ys), max(xs), max(ys), name)


def mean_colour(png):
    total, n = [0, 0, 0], 0
    for row in png.rows:
        for i in range(0, len(row), 4):
            if row[i + 3] > 200:
                total = [t + c for t, c in zip(total, row[i:i + 3])]
                n += 1
    return [t / max(n, 1) for t in total], n


# The makeup stage's worn pictures and thumbnails, and the dress-up stage's for the same items.
CARRIED_PAIRS = [("makeupHair %d_Use_lumorix.png", "Hair-%d_Use_lumorix.png"),
                 ("Earing %d_Use_lumorix.png", "Earing-%d_Use_lumorix.png"),
                 ("Neckless %d_Use_lumorix.png", "Neckless-%d_Use_lumorix.png"),
                 ("Earing %d_Penal 2_lumorix.png", "Earing %d_Penal_lumorix.png")]
# Parameters that only place a picture on the girl at its stage's scale.
PLACEMENT = {"ox", "oy", "nx", "ny", "s"}


class ArtFit(Layout):
    def test_items_carried_into_the_dress_up_stage_look_alike(self):
        for makeup, dressup in CARRIED_PAIRS:
            for k in range(1, 11):
                a, b = BY_NAME[makeup % k], BY_NAME[dressup % k]
                with self.subTest(makeup=a.output, dressup=b.output):
                    self.assertEqual(a.source, b.source)
                    style = lambda r: {key: v for key, v in r.params.items() if key not in PLACEMENT}
                    self.assertEqual(style(a), style(b), "style or colour differs")
                    (ca, na), (cb, nb) = mean_colour(Png(res(a.output))), mean_colour(Png(res(b.output)))
                    self.assertTrue(na and nb, "nothing drawn")
                    for x, y in zip(ca, cb):
                        self.assertLess(abs(x - y), 24, "colours %s and %s" % (ca, cb))

    def test_worn_shoes_stay_on_the_legs(self):
        # The girl and the shoes as the dress-up stage places them: every drawn pixel of a shoe lies
        # close to her legs and feet. A boot shaft or a ribbon that does not follow the shin of the
        # foot on tiptoe stands out in the air.
        girl = Png(res("dress_Character_lumorix.png"))
        left, top = 384 - girl.width / 2, 520 + girl.height / 2
        sw, sh = size_of("Shoe 1_use_lumorix.png")
        sx, sy = 462.87 - sw / 2, 138.61 + sh / 2
        # Summed-area table of her opaque pixels over the shoes' box, for box queries.
        x0, y0 = int(sx - left), int(top - sy)
        table = [[0] * (sw + 1) for _ in range(sh + 1)]
        for y in range(sh):
            row = girl.rows[y0 + y] if 0 <= y0 + y < girl.height else None
            for x in range(sw):
                gx = x0 + x
                inside = row is not None and 0 <= gx < girl.width and row[gx * 4 + 3] > 128
                table[y + 1][x + 1] = inside + table[y][x + 1] + table[y + 1][x] - table[y][x]

        def near(x, y, r):
            a, b = max(0, x - r), max(0, y - r)
            c, d = min(sw, x + r + 1), min(sh, y + r + 1)
            return table[d][c] - table[b][c] - table[d][a] + table[b][a] > 0

        reach = 20
        for k in range(1, 11):
            name = "Shoe %d_use_lumorix.png" % k
            with self.subTest(name):
                shoe = Png(res(name)).opaque()
                self.assertGreater(len(shoe), 300, "nothing drawn")
                off = sorted(p for p in shoe if not near(p[0], p[1], reach))
                self.assertEqual(off[:3], [], "%d pixels stand apart from her legs" % len(off))

    def test_the_walking_girl_wears_her_dress_in_front_of_her_hair(self):
        # Her long hair hangs behind her; drawn over her it hid her dress and one arm.
        for k in range(1, 11):
            name = "girl%d_lumorix.png" % k
            with self.subTest(name):
                png = Png(res(name))
                chest = 90 + float(BY_NAME[name].params["bob"]) + 12
                r, g, b, a = png.rgba(75, chest)
                self.assertTrue(a == 255 and r > 200 and g < 170, "not the dress at her chest: %s" % ((r, g, b),))

    def test_the_phone_frames_bezel_is_dark_all_round(self):
        # A light glare drawn over the bezel reads as a gap beside the photo.
        name = "IPhone_6S_Rose_Gold_lumorix.png"
        p = {k: float(v) for k, v in BY_NAME[name].params.items() if k in ("sx", "sy", "sw", "sh")}
        png = Png(res(name))
        for y in range(int(p["sy"]), int(p["sy"] + p["sh"]), 8):
            for x in (p["sx"] - 9, p["sx"] + p["sw"] + 8):
                with self.subTest(x=x, y=y):
                    self.assertLess(sum(png.rgba(x, y)[:3]), 240, "bezel not dark")

    def test_share_buttons_carry_different_icons(self):
        fb, tw = Png(res("FaceBook_sharing_lumorix.png")), Png(res("Twitter_sharing_lumorix.png"))
        white = lambda p, x, y: min(p.rgba(x, y)[:3]) > 220 and p.rgba(x, y)[3] > 200
        # The icon stands above the label, between the rounded ends.
        icon = [(x, y) for x in range(40, 120) for y in range(8, 68)]
        fb_icon = {q for q in icon if white(fb, *q)}
        tw_icon = {q for q in icon if white(tw, *q)}
        self.assertTrue(fb_icon and tw_icon, "no icon")
        differ = len(fb_icon ^ tw_icon) / len(fb_icon | tw_icon)
        self.assertGreater(differ, 0.5, "the icons are alike (%.0f%% of their pixels differ)" % (100 * differ))

    def test_titles_keep_clear_of_their_crescent(self):
        titles = [r.output for r in ROWS if r.params.get("kind") == "title"]
        self.assertEqual(len(titles), 12)
        for name in titles:
            with self.subTest(name):
                # The ribbon alone, the ribbon with the text, the ribbon with the crescent.
                ribbon = render_row(name, mx="-1000", label="").opaque(60)
                text = render_row(name, mx="-1000").opaque(60) - ribbon
                moon = render_row(name, label="").opaque(60) - ribbon
                self.assertTrue(text and moon)
                self.assertGreaterEqual(gap(moon, text, 16), 16, "the text crowds the crescent")
                w, h = size_of(name)
                self.assertTrue(all(0 < x < w - 1 and 0 < y for x, y in moon), "the crescent is cut off")

    def test_lantern_garland_is_clear_of_the_title_and_the_cards(self):
        garland = render_part("svg/parts/bg/garland.svg", 768, 1024).opaque(30)
        self.assertGreater(len(garland), 1000, "no garland drawn")
        top = (0.5, 1.0)
        covers = [swept_box(TITLE, 375.810974, 912.319458, 3.0)] + [
            swept_box(n, x, y, 3.0, top) for n, x, y in (
                ("linkgameonenew.png", 170, 890), ("linkgametwonew.png", 600, 890),
                ("linkgamethreenew.png", 170, 490), ("linkgamefournew.png", 600, 490))]
        for b in covers:
            inside = [(x, y) for x, y in garland if b[0] <= x + 0.5 <= b[2] and b[1] <= 1024 - y - 0.5 <= b[3]]
            self.assertEqual(inside[:3], [], "the garland peeks from behind " + b[4])

    def test_thumbnails_sit_inside_their_frame_with_a_margin(self):
        # The card clips its item at the inside of its frame: an item that reaches the frame is cut
        # there (or touches it). A hairstyle is shown on a portrait cut by the card's bottom edge
        # and bottom corners, and long hair falls past them with the shoulders.
        view, _, inside = thumb_frame()
        bottom = inside[1] + inside[3] - inside[4]
        for row in ROWS:
            if row.source != THUMB:
                continue
            with self.subTest(row.output):
                k = view[0] / row.width
                item = [((x + 0.5) * k, (y + 0.5) * k) for x, y in render_thumb_item(row).opaque(64)]
                self.assertGreater(len(item), 100, "nothing drawn")
                if row.params["kind"] in PORTRAITS:
                    item = [(u, v) for u, v in item if v < bottom]
                margin, u, v = min((inset(u, v, inside), u, v) for u, v in item)
                self.assertGreaterEqual(margin, THUMB_MARGIN, "%.1f card units from the frame at (%d, %d)"
                                        % (margin, u, v))

    def test_earring_thumbnails_show_the_pair_apart(self):
        # The pair hangs either side of the card's middle; drops that reach it overlap.
        (vw, _), _, _ = thumb_frame()
        for row in ROWS:
            if row.source == THUMB and row.params["kind"] == "earring":
                with self.subTest(row.output):
                    k = vw / row.width
                    middle = [x for x, _ in render_thumb_item(row).opaque(64)
                              if abs((x + 0.5) * k - vw / 2) < PAIR_GAP / 2]
                    self.assertEqual(len(middle), 0, "the two earrings meet in the middle")

    def test_no_worn_picture_is_cut_at_its_canvas_edge(self):
        # Whatever reaches the edge of its picture ends there in a straight line on the girl.
        for row in ROWS:
            if not WORN.match(row.output):
                continue
            with self.subTest(row.output):
                png = Png(res(row.output))
                w, h = png.width, png.height
                edge = {(x, y) for x in range(w) for y in (0, h - 1)} | {(x, y) for y in range(h) for x in (0, w - 1)}
                drawn = sorted(p for p in edge if png.alpha(*p) > EDGE_ALPHA)
                self.assertEqual(drawn[:3], [], "%d pixels drawn on the edge, alpha up to %d" % (
                    len(drawn), max([png.alpha(*p) for p in drawn], default=0)))

    def test_the_close_up_shows_every_worn_picture_whole_at_the_top_and_sides(self):
        # The makeup stage's close-up is cut by the bottom of the screen only (under the button
        # bar); at the top and at the sides every layer stays on the screen.
        for pattern, (x, y) in CLOSE_UP.items():
            for k in range(1, 11):
                name = pattern % k
                with self.subTest(name):
                    png = Png(res(name))
                    drawn = png.opaque(32)
                    left, top = x - png.width / 2, y + png.height / 2
                    highest = top - min(py for _, py in drawn)
                    self.assertLessEqual(highest, 1024 - SCREEN_MARGIN, "reaches y %.1f" % highest)
                    self.assertGreaterEqual(left + min(px for px, _ in drawn), SCREEN_MARGIN)
                    self.assertLessEqual(left + max(px for px, _ in drawn) + 1, 768 - SCREEN_MARGIN)

    def test_the_white_top_never_shows_outside_a_dress(self):
        # Under her dress she wears a white top; drawn in a marker colour, none of it may show
        # beside any dress where the dress-up stage or the photo places it.
        girl = render_row("dress_Character_lumorix.png", undershirt="#00ff00")
        marker = lambda p: p[3] > 128 and p[1] > 180 and p[0] < 110 and p[2] < 110
        top = [(x, y) for y, row in enumerate(girl.rows) for x in range(girl.width)
               if marker(row[x * 4:x * 4 + 4])]
        self.assertGreater(len(top), 2000, "the top was not found")
        left, high = 384 - girl.width / 2, 520 + girl.height / 2
        for k in range(1, 11):
            name = "Dress %d_Use_lumorix.png" % k
            dress = Png(res(name))
            for stage, (dx, dy) in DRESS_PLACES.items():
                with self.subTest(dress=name, stage=stage):
                    ox, oy = left - (dx - dress.width / 2), (dy + dress.height / 2) - high
                    shown = [(x, y) for x, y in top
                             if not (0 <= x + ox < dress.width and 0 <= y + oy < dress.height)
                             or dress.alpha(x + ox + 0.5, y + oy + 0.5) < 128]
                    self.assertEqual(len(shown), 0, "%d pixels of the top show, the first at %s of her picture"
                                     % (len(shown), shown[:1]))


# Thumbnails: the least margin of an item to the inside of its card's frame, in card units (the
# card is 160 units wide), and the least gap between the two earrings of a pair.
THUMB_MARGIN = 5
PAIR_GAP = 4
PORTRAITS = {"hair"}
# The alpha a worn picture's edge may have (antialiasing).
EDGE_ALPHA = 8
# The makeup stage's worn layers and their places; how far they keep from the screen's edges.
CLOSE_UP = {
    "Lence %d_Use_lumorix.png": (373.017639, 674.732727),
    "Eye Shadow %d_Use_lumorix.png": (375.014343, 688.709717),
    "Eye Lash %d_Use_lumorix.png": (372.020905, 675.727844),
    "Neckless %d_Use_lumorix.png": (388.988098, 207.501801),
    "makeupHair %d_Use_lumorix.png": (383.99469, 504.009827),
    "Earing %d_Use_lumorix.png": (380.004486, 520.980286),
    "Lips %d_Use_lumorix.png": (375.014343, 524.978699),
    "Blusher %d_Use_lumorix.png": (377.006134, 553.931152),
}
SCREEN_MARGIN = 6
# Where the dress-up stage and the photo put the worn dress (the girl stands at (384, 520) in both).
DRESS_PLACES = {"dress-up": (403.98, 448.11), "photo": (397.98, 451.10)}


TITLE = "Language_title_3_lumorix.png"


if __name__ == "__main__":
    if not RES or not os.path.isdir(RES):
        sys.exit("MOONLIT_RESOURCE_DIR is not a folder: build the assets target first")
    group = sys.argv[1] if len(sys.argv) > 1 else None
    suite = (unittest.defaultTestLoader.loadTestsFromTestCase(globals()[group]) if group
             else unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__]))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
