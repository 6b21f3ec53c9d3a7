#!/usr/bin/env python3
"""Makes the browser page's files smaller on the wire without changing what the player gets.

    squeeze.py pictures [--jobs N] --cache DIR FOLDER
    squeeze.py precompress [--jobs N] --cache DIR SITE

pictures: every PNG under FOLDER is written again, smaller, under its own name: as a lossless
WebP (cwebp -lossless -exact, which the engine reads in a PNG's place in the browser build), or
as a PNG whose rows' filters and colour type optipng picked and advpng deflated again with
zopfli, whichever is smaller. A result is kept only when it decodes (dwebp, netpbm's pngtopam) to
the same RGBA pixels as the original, the colour under transparent pixels included; one that
cannot be checked, came out different or is no smaller leaves the original in place. The
pictures rasterised from SVG come out of rsvg-convert deflated at zlib's default: the WebP of one
is about a third smaller, the PNG about a fifth.

precompress: the site's text and packages get a brotli copy (FILE.br) beside them, which
serve.py sends to a browser that accepts brotli, as a static server with precompressed files
does. The resource packages hold PNGs and MP3s, but brotli still finds a little in them.

Both keep their results in the cache by the original's contents and the tools' versions, so a
second build redoes only what changed. Files are replaced by renaming, so a hard link into the
build's resource folder is never written through.
"""
import argparse
import concurrent.futures
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

PRECOMPRESSED = (".wasm", ".js", ".data", ".html", ".css")


def tool_version(command):
    """The first line a tool prints of its version: part of every cache key."""
    try:
        out = subprocess.run(command, capture_output=True, text=True, check=False)
    except OSError:
        sys.exit("squeeze: %s is not installed (scripts/web-build installs it)" % command[0])
    return (out.stdout or out.stderr).splitlines()[0] if (out.stdout or out.stderr) else command[0]


def cache_key(data, recipe):
    return hashlib.sha256(recipe.encode() + b"\0" + data).hexdigest()


def read_pam(picture):
    """(width, height, depth, samples) of a PNG or WebP as pngtopam or dwebp decodes it (alpha
    included), or None when it does not decode or its samples are not 8-bit."""
    with open(picture, "rb") as f:
        head = f.read(12)
    if head[:4] == b"RIFF" and head[8:12] == b"WEBP":
        command = ["dwebp", "-quiet", "-pam", picture, "-o", "-"]
    else:
        command = ["pngtopam", "-alphapam", picture]
    out = subprocess.run(command, capture_output=True, check=False)
    if out.returncode != 0 or not out.stdout.startswith(b"P7\n"):
        return None
    head, sep, samples = out.stdout.partition(b"ENDHDR\n")
    if not sep:
        return None
    fields = dict(line.split(b" ", 1) for line in head.splitlines()[1:] if b" " in line)
    if fields.get(b"MAXVAL") != b"255":
        return None
    return int(fields[b"WIDTH"]), int(fields[b"HEIGHT"]), int(fields[b"DEPTH"]), samples


def channels_rgba(depth, samples, n):
    """A picture's four channels as byte strings (every pixel's red, then green, ...), whatever
    form it was stored in: grey (1), grey and alpha (2), RGB (3) or RGBA (4)."""
    if depth == 1:
        return [samples, samples, samples, b"\xff" * n]
    if depth == 2:
        return [samples[0::2], samples[0::2], samples[0::2], samples[1::2]]
    if depth == 3:
        return [samples[0::3], samples[1::3], samples[2::3], b"\xff" * n]
    if depth == 4:
        return [samples[0::4], samples[1::4], samples[2::4], samples[3::4]]
    return None


def same_pixels(a, b):
    """True when two pictures (PNG or WebP) decode to the same RGBA pixels."""
    pa, pb = read_pam(a), read_pam(b)
    if not pa or not pb or pa[:2] != pb[:2]:
        return False
    n = pa[0] * pa[1]
    ca, cb = channels_rgba(pa[2], pa[3], n), channels_rgba(pb[2], pb[3], n)
    return ca is not None and ca == cb


def smaller_twins(original, work):
    """The candidates for one picture: a lossless WebP and a recompressed PNG, those made."""
    made = []
    webp = os.path.join(work, "out.webp")
    if subprocess.run(["cwebp", "-quiet", "-lossless", "-exact", "-z", "9", "-metadata", "none",
                       original, "-o", webp], check=False).returncode == 0:
        made.append(webp)
    png = os.path.join(work, "out.png")
    if subprocess.run(["optipng", "-quiet", "-o2", "-out", png, original], check=False).returncode == 0 and \
            subprocess.run(["advpng", "-q", "-z", "-4", png], check=False).returncode == 0:
        made.append(png)
    return made


def squeeze_picture(path, cache, recipe):
    """Replaces one PNG by its smaller twin (from the cache, or made now): (old, new) sizes."""
    with open(path, "rb") as f:
        data = f.read()
    key = cache_key(data, recipe)
    kept = os.path.join(cache, key + ".picture")
    refused = os.path.join(cache, key + ".same")  # nothing better was found: leave it
    if not os.path.exists(kept) and not os.path.exists(refused):
        with tempfile.TemporaryDirectory(dir=cache) as work:
            original = os.path.join(work, "in.png")
            with open(original, "wb") as f:
                f.write(data)
            best = None
            for twin in sorted(smaller_twins(original, work), key=os.path.getsize):
                if os.path.getsize(twin) >= len(data):
                    break
                if same_pixels(original, twin):
                    best = twin
                    break
                print("squeeze: %s: %s decodes to other pixels; not used" % (path, os.path.basename(twin)),
                      file=sys.stderr)
            if best:
                os.replace(best, kept + ".part")
                os.replace(kept + ".part", kept)
            else:
                open(refused, "w").close()
    if not os.path.exists(kept):
        return len(data), len(data)
    replace_with_copy(kept, path)
    return len(data), os.path.getsize(path)


def precompress_file(path, cache, recipe):
    """Writes PATH.br from the cache, compressing it first if needed: (old, new) sizes."""
    with open(path, "rb") as f:
        data = f.read()
    kept = os.path.join(cache, cache_key(data, recipe) + ".br")
    if not os.path.exists(kept):
        subprocess.run(["brotli", "-q", "11", "-w", "24", "-f", "-o", kept + ".part", path], check=True)
        os.replace(kept + ".part", kept)
    replace_with_copy(kept, path + ".br")
    return len(data), os.path.getsize(kept)


def replace_with_copy(source, target):
    """Puts a copy of `source` at `target` by renaming over it: a link at `target` is unlinked,
    not written through."""
    part = target + ".squeeze-part"
    shutil.copyfile(source, part)
    os.replace(part, target)


def run_all(task, paths, cache, recipe, jobs):
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        return list(pool.map(lambda p: task(p, cache, recipe), paths))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("what", choices=("pictures", "precompress"))
    ap.add_argument("folder")
    ap.add_argument("--cache", required=True)
    ap.add_argument("--jobs", type=int, default=int(os.environ.get("MOONLIT_JOBS", "4")))
    a = ap.parse_args()
    os.makedirs(a.cache, exist_ok=True)
    paths = []
    for folder, _, names in os.walk(a.folder):
        for name in sorted(names):
            if a.what == "pictures" and name.endswith(".png") or \
                    a.what == "precompress" and name.endswith(PRECOMPRESSED):
                paths.append(os.path.join(folder, name))
    if a.what == "pictures":
        recipe = "cwebp -lossless -exact -z9, optipng -o2, advpng -z4|%s|%s|%s" % (
            tool_version(["cwebp", "-version"]), tool_version(["optipng", "-v"]), tool_version(["advpng", "--version"]))
        sizes = run_all(squeeze_picture, paths, a.cache, recipe, a.jobs)
    else:
        recipe = "brotli -q 11 -w 24|%s" % tool_version(["brotli", "--version"])
        sizes = run_all(precompress_file, paths, a.cache, recipe, a.jobs)
    before, after = sum(s[0] for s in sizes), sum(s[1] for s in sizes)
    print("squeeze: %s: %d files, %d -> %d bytes" % (a.what, len(paths), before, after))
    return 0


if __name__ == "__main__":
    sys.exit(main())
