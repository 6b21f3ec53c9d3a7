#!/usr/bin/env python3
"""Builds the game's resource files from the sources in assets/.

The manifest (assets/manifest.tsv) is the one list of what the resource folder holds: one row per
output file with its source, parameters and, for pictures, its pixel size.

Commands
  plan OUT_DIR [RES]    write one row file per manifest row (only when it changed) and plan.cmake,
                        which the build includes to make one rule per output; outputs of rows
                        that left the manifest are removed from RES
  build ROW OUT DEP     build one output from its row file; DEP is the depfile naming what it read
  sheet OUT.png         render every picture of the manifest into one labelled grid
  list                  print the output names, one a line

Only the standard library is used, so a fresh Debian machine needs nothing beyond python3.
"""

import ast
import base64
import hashlib
import html
import os
import re
import shutil
import string
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(HERE)
MANIFEST = os.path.join(ASSETS, "manifest.tsv")

# Every output depends on this file and on the sound synthesiser (imported lazily).
GENERATOR_FILES = [os.path.abspath(__file__)]


# ------------------------------------------------------------------------------------------------
# Manifest
# ------------------------------------------------------------------------------------------------

class Row:
    def __init__(self, line_no, output, source, params, width, height):
        self.line_no = line_no
        self.output = output
        self.source = source
        self.params = params
        self.width = width
        self.height = height

    @property
    def kind(self):
        if self.source.startswith("sound:"):
            return "sound"
        if self.source.endswith(".svg"):
            return "picture"
        return "copy"

    def text(self):
        return "\t".join([self.output, self.source, format_params(self.params),
                          str(self.width or "-"), str(self.height or "-")])


def parse_params(text):
    """'a=1; b=#fff' -> {'a': '1', 'b': '#fff'}; '-' or empty means none."""
    params = {}
    text = text.strip()
    if text in ("", "-"):
        return params
    for part in text.split(";"):
        part = part.strip()
        if not part:
            continue
        if "=" not in part:
            raise ValueError("parameter without '=': %r" % part)
        key, value = part.split("=", 1)
        params[key.strip()] = value.strip()
    return params


def format_params(params):
    return "; ".join("%s=%s" % kv for kv in params.items()) or "-"


def read_manifest(path=MANIFEST):
    rows = []
    seen = {}
    with open(path, encoding="utf-8") as f:
        for no, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) != 5:
                raise SystemExit("%s:%d: expected 5 tab-separated columns, found %d"
                                 % (path, no, len(cols)))
            output, source, params, w, h = (c.strip() for c in cols)
            if output in seen:
                raise SystemExit("%s:%d: %s is listed twice (first on line %d)"
                                 % (path, no, output, seen[output]))
            seen[output] = no
            if os.path.isabs(output) or ".." in output.split("/"):
                raise SystemExit("%s:%d: output must stay inside the resource folder" % (path, no))
            width = int(w) if w != "-" else None
            height = int(h) if h != "-" else None
            row = Row(no, output, source, parse_params(params), width, height)
            if row.kind == "picture" and not (width and height):
                raise SystemExit("%s:%d: a picture needs its pixel size" % (path, no))
            rows.append(row)
    return rows


def row_file_name(output):
    safe = re.sub(r"[^A-Za-z0-9]+", "_", output).strip("_")
    digest = hashlib.sha1(output.encode("utf-8")).hexdigest()[:8]
    return "%s-%s.row" % (safe, digest)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def cmake_quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$") + '"'


def cmd_plan(out_dir, resource_dir=None):
    rows = read_manifest()
    rows_dir = os.path.join(out_dir, "rows")
    os.makedirs(rows_dir, exist_ok=True)
    lines = ["# Written by assets/tools/assets.py plan from assets/manifest.tsv; do not edit."]
    wanted = set()
    for row in rows:
        name = row_file_name(row.output)
        wanted.add(name)
        path = os.path.join(rows_dir, name)
        write_if_changed(path, row.text() + "\n")
        lines.append("moonlit_asset(%s %s %s)" % (cmake_quote(row.output), cmake_quote(path),
                                                  row.kind))
    # Rows that left the manifest leave their row files behind otherwise.
    # A row that left the manifest takes its row file and its built output with it.
    for stale in os.listdir(rows_dir):
        if stale.split(".row")[0] + ".row" in wanted:
            continue
        path = os.path.join(rows_dir, stale)
        if resource_dir and stale.endswith(".row"):
            output = os.path.join(resource_dir, read_row_file(path).output)
            if os.path.isfile(output):
                os.remove(output)
        os.remove(path)
    write_if_changed(os.path.join(out_dir, "plan.cmake"), "\n".join(lines) + "\n")


def read_row_file(path):
    with open(path, encoding="utf-8") as f:
        cols = f.read().rstrip("\n").split("\t")
    output, source, params, w, h = cols
    return Row(0, output, source, parse_params(params),
               int(w) if w != "-" else None, int(h) if h != "-" else None)


# ------------------------------------------------------------------------------------------------
# SVG templates
# ------------------------------------------------------------------------------------------------

CALC = re.compile(r"\[\[(.*?)\]\]")

def calc(expr):
    """Arithmetic only: numbers, + - * / and brackets (templates need offsets and scales)."""
    def ev(node):
        if isinstance(node, ast.Expression):
            return ev(node.body)
        if isinstance(node, ast.Constant) and isinstance(node.value, (int, float)):
            return node.value
        if isinstance(node, ast.UnaryOp) and isinstance(node.op, (ast.USub, ast.UAdd)):
            v = ev(node.operand)
            return -v if isinstance(node.op, ast.USub) else v
        if isinstance(node, ast.BinOp) and isinstance(node.op, (ast.Add, ast.Sub, ast.Mult, ast.Div)):
            a, b = ev(node.left), ev(node.right)
            return {ast.Add: a + b, ast.Sub: a - b, ast.Mult: a * b,
                    ast.Div: a / b if b else 0}[type(node.op)]
        raise ValueError("not plain arithmetic: %r" % expr)
    value = ev(ast.parse(expr, mode="eval"))
    return ("%.3f" % value).rstrip("0").rstrip(".")


INCLUDE = re.compile(r"<!--@include\s+(\S+)((?:\s+[A-Za-z_][A-Za-z0-9_]*=\S*)*)\s*-->")
DEFAULTS = re.compile(r"<!--@defaults((?:\s+[A-Za-z_][A-Za-z0-9_]*=\S*)*)\s*-->")


def hex_colour(value):
    m = re.fullmatch(r"#([0-9a-fA-F]{6})", value)
    if not m:
        return None
    v = int(m.group(1), 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255)


def mix(rgb, other, t):
    return "#%02x%02x%02x" % tuple(int(round(a + (b - a) * t)) for a, b in zip(rgb, other))


def with_derived(params):
    """Colour parameters also come lighter (_lt, _ll) and darker (_dk, _dd), for shading."""
    out = dict(params)
    for key, value in params.items():
        rgb = hex_colour(value)
        if rgb is None:
            continue
        out.setdefault(key + "_ll", mix(rgb, (255, 255, 255), 0.7))
        out.setdefault(key + "_lt", mix(rgb, (255, 255, 255), 0.4))
        out.setdefault(key + "_dk", mix(rgb, (40, 10, 40), 0.35))
        out.setdefault(key + "_dd", mix(rgb, (40, 10, 40), 0.65))
    return out


def parse_assignments(text):
    result = {}
    for item in text.split():
        key, value = item.split("=", 1)
        result[key] = value
    return result


# The palette every template may use without declaring it: outline, skin and skin shadow.
GLOBAL_DEFAULTS = {"ol": "#4a2546", "skin": "#ffdcc8", "skin2": "#f7b9a0"}


def expand(rel_path, params, read_files, depth=0):
    if depth > 12:
        raise SystemExit("include nesting too deep at %s" % rel_path)
    path = os.path.join(ASSETS, rel_path)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    read_files.append(path)
    local = dict(GLOBAL_DEFAULTS) if depth == 0 else {}
    for m in DEFAULTS.finditer(text):
        local.update(parse_assignments(m.group(1)))
    text = DEFAULTS.sub("", text)
    local.update(params)
    local = with_derived(local)
    try:
        text = string.Template(text).substitute(local)
    except KeyError as e:
        raise SystemExit("%s: parameter %s is not given" % (rel_path, e))
    except ValueError as e:
        raise SystemExit("%s: %s" % (rel_path, e))

    def include(m):
        sub = dict(local)
        sub.update(parse_assignments(m.group(2) or ""))
        return expand(os.path.join("svg", m.group(1)), sub, read_files, depth + 1)

    text = CALC.sub(lambda m: calc(m.group(1)), text)
    return INCLUDE.sub(include, text)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise SystemExit("%s is not a PNG" % path)
    return struct.unpack(">II", head[16:24])


def render_svg(svg_text, width, height, out_path):
    tmp = out_path + ".tmp.png"
    proc = subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-f", "png",
                           "-o", tmp], input=svg_text.encode("utf-8"), capture_output=True)
    if proc.returncode != 0:
        raise SystemExit("rsvg-convert failed for %s: %s" % (out_path, proc.stderr.decode()))
    if png_size(tmp) != (width, height):
        raise SystemExit("%s came out %dx%d, the manifest says %dx%d"
                         % ((out_path,) + png_size(tmp) + (width, height)))
    os.replace(tmp, out_path)


def build_picture(row, out_path, read_files):
    params = dict(row.params)
    params["W"] = str(row.width)
    params["H"] = str(row.height)
    params["CX"] = "%g" % (row.width / 2)
    params["CY"] = "%g" % (row.height / 2)
    params.setdefault("vw", str(row.width))
    params.setdefault("vh", str(row.height))
    svg = expand(row.source, params, read_files)
    render_svg(svg, row.width, row.height, out_path)


def build_sound(row, out_path, read_files):
    sys.path.insert(0, HERE)
    import synth  # noqa: E402  (only sound rows need it)
    read_files.append(os.path.abspath(synth.__file__))
    synth.build(row.source[len("sound:"):], row.params, out_path)


def build_copy(row, out_path, read_files):
    src = row.source if os.path.isabs(row.source) else os.path.join(ASSETS, row.source)
    read_files.append(src)
    tmp = out_path + ".tmp"
    shutil.copyfile(src, tmp)
    os.replace(tmp, out_path)


def depfile_escape(path):
    return path.replace("\\", "\\\\").replace(" ", "\\ ").replace("#", "\\#").replace("$", "$$")


def cmd_build(row_path, out_path, dep_path):
    row = read_row_file(row_path)
    os.makedirs(os.path.dirname(out_path) or ".", exist_ok=True)
    read_files = []
    {"picture": build_picture, "sound": build_sound, "copy": build_copy}[row.kind](
        row, out_path, read_files)
    deps = sorted(set(read_files + GENERATOR_FILES))
    with open(dep_path + ".tmp", "w", encoding="utf-8") as f:
        f.write(depfile_escape(os.path.abspath(out_path)) + ": "
                + " \\\n  ".join(depfile_escape(d) for d in deps) + "\n")
    os.replace(dep_path + ".tmp", dep_path)


# ------------------------------------------------------------------------------------------------
# Contact sheet
# ------------------------------------------------------------------------------------------------

def cmd_sheet(out_path, resource_dir, pattern=None):
    rows = [r for r in read_manifest() if r.kind == "picture"]
    if pattern:
        rows = [r for r in rows if re.search(pattern, r.output)]
    cell_w, cell_h, img_box, cols = 200, 236, 184, 12
    n_rows = (len(rows) + cols - 1) // cols
    width, height = cols * cell_w, n_rows * cell_h + 70
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
             'width="%d" height="%d">' % (width, height),
             '<defs><pattern id="chk" width="16" height="16" patternUnits="userSpaceOnUse">'
             '<rect width="16" height="16" fill="#ffffff"/><rect width="8" height="8" fill="#e4e0ea"/>'
             '<rect x="8" y="8" width="8" height="8" fill="#e4e0ea"/></pattern></defs>',
             '<rect width="100%" height="100%" fill="#3b2a4d"/>',
             '<text x="20" y="46" font-family="Comic Neue" font-weight="bold" font-size="34" '
             'fill="#ffffff">Moonlit Style Show: %d pictures of the manifest</text>' % len(rows)]
    missing = []
    for i, row in enumerate(rows):
        x, y = (i % cols) * cell_w, 70 + (i // cols) * cell_h
        path = os.path.join(resource_dir, row.output)
        parts.append('<rect x="%d" y="%d" width="%d" height="%d" rx="8" fill="url(#chk)"/>'
                     % (x + 8, y + 4, img_box, img_box))
        if os.path.exists(path):
            k = min(img_box / row.width, img_box / row.height, 1.0)
            w, h = row.width * k, row.height * k
            with open(path, "rb") as f:
                data = base64.b64encode(f.read()).decode("ascii")
            parts.append('<image x="%.1f" y="%.1f" width="%.1f" height="%.1f" '
                         'preserveAspectRatio="none" xlink:href="data:image/png;base64,%s"/>'
                         % (x + 8 + (img_box - w) / 2, y + 4 + (img_box - h) / 2, w, h, data))
        else:
            missing.append(row.output)
            parts.append('<text x="%d" y="%d" font-size="20" fill="#d00">missing</text>'
                         % (x + 60, y + 100))
        label = row.output[:-4] if row.output.endswith(".png") else row.output
        for j, chunk in enumerate([label[:30], label[30:60]]):
            if chunk:
                parts.append('<text x="%d" y="%d" font-family="DejaVu Sans, Comic Neue" '
                             'font-size="11" fill="#ffffff">%s</text>'
                             % (x + 8, y + img_box + 18 + 12 * j, html.escape(chunk)))
        parts.append('<text x="%d" y="%d" font-family="DejaVu Sans, Comic Neue" font-size="10" '
                     'fill="#ffd166" text-anchor="end">%dx%d</text>'
                     % (x + cell_w - 6, y + img_box + 18, row.width, row.height))
    parts.append("</svg>")
    render_svg("\n".join(parts), width, height, out_path)
    if missing:
        print("contact sheet: %d pictures missing, build the assets target first: %s"
              % (len(missing), ", ".join(missing[:5])), file=sys.stderr)
        return 1
    print("contact sheet: %s (%d pictures)" % (out_path, len(rows)))
    return 0


def main(argv):
    if len(argv) >= 3 and argv[1] == "plan":
        cmd_plan(argv[2], argv[3] if len(argv) > 3 else None)
    elif len(argv) >= 5 and argv[1] == "build":
        cmd_build(argv[2], argv[3], argv[4])
    elif len(argv) >= 4 and argv[1] == "sheet":
        return cmd_sheet(argv[2], argv[3], argv[4] if len(argv) > 4 else None)
    elif len(argv) >= 2 and argv[1] == "list":
        for row in read_manifest():
            print(row.output)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
