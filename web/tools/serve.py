#!/usr/bin/env python3
"""Serves the browser page on 127.0.0.1 with the headers its threads need.

The page runs the game on worker threads over shared memory (SharedArrayBuffer), which a browser
allows only on a cross-origin isolated page: every response carries
Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp.
Responses are compressed as a real server sends them: a file with a brotli copy beside it
(FILE.br, which scripts/web-build makes for the page's code and packages) goes as that copy to a
browser that accepts brotli, anything else gzip-compressed when the browser accepts gzip.

    serve.py [--port N] [--mount /PREFIX=DIR ...] SITE_DIR
"""
import argparse
import functools
import gzip
import http.server
import mimetypes
import os
import posixpath
import sys
import urllib.parse

ISOLATION_HEADERS = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
    "Cross-Origin-Resource-Policy": "same-origin",
}
TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".script": "text/plain", ".html": "text/html", ".css": "text/css", ".png": "image/png"}
# Already compressed: gzip would only cost time.
NO_GZIP = {".png", ".mp3"}


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "moonlit-serve"

    def __init__(self, *args, mounts, quiet, **kwargs):
        self.mounts = mounts
        self.quiet = quiet
        super().__init__(*args, **kwargs)

    def log_message(self, fmt, *args):
        if not self.quiet:
            sys.stderr.write("web-serve: %s\n" % (fmt % args))

    def resolve(self, url_path):
        """The file a URL path names inside one of the mounts, or None. Never leaves a mount."""
        raw = urllib.parse.unquote(url_path.split("?", 1)[0])
        if "\0" in raw:
            return None
        path = posixpath.normpath("/" + raw.lstrip("/"))
        for prefix, root in self.mounts:
            if prefix != "/" and path != prefix and not path.startswith(prefix + "/"):
                continue
            rest = path[len(prefix):] if prefix != "/" else path
            parts = [p for p in rest.split("/") if p]
            if raw.endswith("/") or not parts:
                parts.append("index.html")
            full = os.path.realpath(os.path.join(root, *parts))
            if not full.startswith(root + os.sep):
                return None
            return full if os.path.isfile(full) else None
        return None

    def do_HEAD(self):
        self.respond(body=False)

    def do_GET(self):
        self.respond(body=True)

    def respond(self, body):
        full = self.resolve(self.path)
        if full is None:
            self.send_error(404)
            return
        ext = os.path.splitext(full)[1]
        accepted = accepted_encodings(self.headers.get("Accept-Encoding", ""))
        encoding = None
        precompressed = full + ".br"
        if "br" in accepted and os.path.isfile(precompressed) and \
                os.path.getmtime(precompressed) >= os.path.getmtime(full):
            with open(precompressed, "rb") as f:
                data = f.read()
            encoding = "br"
        else:
            with open(full, "rb") as f:
                data = f.read()
            if ext not in NO_GZIP and "gzip" in accepted:
                data = gzip.compress(data, 6)
                encoding = "gzip"
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext) or mimetypes.guess_type(full)[0] or
                         "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-cache")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if ext not in NO_GZIP:
            self.send_header("Vary", "Accept-Encoding")
        for k, v in ISOLATION_HEADERS.items():
            self.send_header(k, v)
        self.end_headers()
        if body:
            try:
                self.wfile.write(data)
            except (BrokenPipeError, ConnectionResetError):
                pass  # the page went away (a reload, a closed tab) before it had everything


def accepted_encodings(header):
    """The content codings an Accept-Encoding header accepts (those not given q=0)."""
    accepted = set()
    for item in header.split(","):
        name, _, params = item.strip().partition(";")
        q = params.strip()
        if q.startswith("q="):
            try:
                if float(q[2:]) <= 0:
                    continue
            except ValueError:
                continue
        if name:
            accepted.add(name.strip().lower())
    return accepted


def make_server(site, port=0, mounts=(), quiet=True):
    """A threading server on 127.0.0.1 (port 0: any free one), not yet serving."""
    table = [(m.rstrip("/"), os.path.realpath(d)) for m, d in mounts]
    table.sort(key=lambda m: -len(m[0]))
    table.append(("/", os.path.realpath(site)))
    handler = functools.partial(Handler, mounts=table, quiet=quiet)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.daemon_threads = True
    return server


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("site")
    ap.add_argument("--port", type=int, default=8036)
    ap.add_argument("--mount", action="append", default=[], metavar="/PREFIX=DIR")
    ap.add_argument("--quiet", action="store_true")
    a = ap.parse_args()
    mounts = []
    for m in a.mount:
        prefix, _, folder = m.partition("=")
        if not prefix.startswith("/") or not folder:
            ap.error("--mount wants /PREFIX=DIR")
        mounts.append((prefix, folder))
    if not os.path.isfile(os.path.join(a.site, "index.html")):
        sys.exit("web-serve: no page in %s (run scripts/web-build first)" % a.site)
    server = make_server(a.site, a.port, mounts, a.quiet)
    print("web-serve: http://127.0.0.1:%d/ (Ctrl-C stops)" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
