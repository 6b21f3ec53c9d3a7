#!/usr/bin/env python3
"""The browser page's budgets, measured: download size, page load to first frame, frame time.

    web_bench.py --site DIR --desktop PROGRAM [--runs N] [--report bench/REPORT.md]

- Download: every file the page fetches, compressed as the server sends it (gzip, as
  serve.py does), counted from Chromium's own network events: what comes before the first frame
  and what the page fetches after it (the resources the loading screen does not show).
- First frame: from navigation to the game's first frame on a server on 127.0.0.1, a first visit
  (empty profile: the store is made) and a return visit (the browser's caches warm), median of N.
- Frame time: the scripted run, paused at each screenshot for frames of its own between two
  `clock` lines, played by the page and by the desktop program headless at the same size
  (576 x 768), each timing its own frames (the page's main thread, the desktop's process).

Prints a Markdown section and, with --report, puts it into that file between the lines
<!-- web budgets --> and <!-- /web budgets --> (added at its end the first time).
"""
import argparse
import base64
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import serve  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SIZE = (576, 768)
DOWNLOAD_BUDGET = 6.0e6
FIRST_FRAME_BUDGET_MS = 1000
FRAME_RATIO_BUDGET = 1.5
TIMED_FRAMES = 120
BEGIN, END = "<!-- web budgets -->", "<!-- /web budgets -->"


def load_average():
    try:
        with open("/proc/loadavg") as f:
            return " ".join(f.read().split()[:3])
    except OSError:
        return "?"


def timing_script(work):
    """The scripted run with each screenshot replaced by TIMED_FRAMES frames between clocks."""
    names = []
    out = []
    with open(os.path.join(ROOT, "tests", "e2e", "full_run.script")) as f:
        for line in f:
            m = re.match(r"\s*screenshot\s+(\S+)", line)
            if m:
                names.append(m.group(1).rsplit(".", 1)[0])
                out.append("clock clock.txt\nframes %d\nclock clock.txt\n" % TIMED_FRAMES)
            else:
                out.append(line)
    path = os.path.join(work, "timing.script")
    with open(path, "w") as f:
        f.write("".join(out))
    return path, names


def frame_times(clock_text, names):
    """Milliseconds a frame for each timed stretch of a clock file."""
    stamps = [float(x) for x in clock_text.split()]
    pairs = list(zip(stamps[0::2], stamps[1::2]))
    return {n: 1000.0 * (b - a) / TIMED_FRAMES for n, (a, b) in zip(names, pairs)}


class Bench:
    def __init__(self, site, desktop, runs):
        self.site = site
        self.desktop = desktop
        self.runs = runs
        self.work = tempfile.mkdtemp(prefix="moonlit-web-bench-")
        self.server = serve.make_server(site, 0, [("/b", self.work)])
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def close(self):
        self.server.shutdown()
        shutil.rmtree(self.work, ignore_errors=True)

    def browser(self):
        return cdp.Browser()

    def download(self):
        """(bytes before the first frame, bytes in all) on the wire, and each file's share."""
        b = self.browser()
        try:
            page = b.new_page(*SIZE)
            page.send("Network.enable")
            page.send("Network.setCacheDisabled", {"cacheDisabled": True})
            page.navigate(self.url)
            page.wait_for("moonlit.firstFrameMs", 60)
            page.wait_for("moonlit.resourcesReady", 60)
            time.sleep(0.5)
            urls = {}
            for e in b.drain(page.session, "Network.responseReceived"):
                urls[e["requestId"]] = e["response"]["url"]
            sizes = {}
            for e in b.drain(page.session, "Network.loadingFinished"):
                if e["requestId"] in urls:
                    name = urls[e["requestId"]].split("?")[0].rsplit("/", 1)[-1] or "index.html"
                    sizes[name] = sizes.get(name, 0) + e["encodedDataLength"]
        finally:
            b.close()
        later = {n: s for n, s in sizes.items() if n.startswith("moonlit-rest")}
        before = {n: s for n, s in sizes.items() if n not in later}
        return before, later

    def first_frames(self):
        """Milliseconds from navigation to the first frame: first visits, then return visits."""
        first, again = [], []
        for _ in range(self.runs):
            b = self.browser()
            try:
                page = b.new_page(*SIZE)
                page.navigate(self.url)
                first.append(page.wait_for("moonlit.firstFrameMs", 60))
                page.navigate(self.url)
                again.append(page.wait_for("moonlit.firstFrameMs", 60))
            finally:
                b.close()
        return first, again

    def frames(self):
        """Per screen: (page ms a frame, desktop ms a frame), medians of the runs."""
        script, names = timing_script(self.work)
        page_runs, desk_runs = [], []
        for _ in range(self.runs):
            b = self.browser()
            try:
                page = b.new_page(*SIZE)
                page.navigate(self.url + "?seed=7&lang=en&script=/b/timing.script")
                page.wait_for('moonlit.state === "ended" || moonlit.state === "failed"', 900, poll=0.5)
                status = page.evaluate("moonlit.exitStatus")
                if status != 0:
                    raise RuntimeError("the page's timing run ended with %s: %s" % (
                        status, page.evaluate("moonlit.error")))
                text = base64.b64decode(page.evaluate('moonlit.readFile("/run/clock.txt")')).decode()
                page_runs.append(frame_times(text, names))
            finally:
                b.close()
            out = os.path.join(self.work, "desktop")
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            subprocess.run([self.desktop, "--headless", "--window", "%dx%d" % SIZE, "--script", script,
                            "--seed", "7", "--lang", "en", "--data-dir", os.path.join(out, "data")],
                           cwd=out, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=600)
            with open(os.path.join(out, "clock.txt")) as f:
                desk_runs.append(frame_times(f.read(), names))
        return {n: (statistics.median(r[n] for r in page_runs), statistics.median(r[n] for r in desk_runs))
                for n in names}


def mb(n):
    return "%.2f MB" % (n / 1e6)


def section(bench, load_before):
    before, later = bench.download()
    first, again = bench.first_frames()
    frames = bench.frames()
    load_after = load_average()
    up_front, total = sum(before.values()), sum(before.values()) + sum(later.values())
    ratios = {n: p / d for n, (p, d) in frames.items()}
    worst = max(ratios, key=ratios.get)
    verdict = lambda ok: "pass" if ok else "**MISS**"  # noqa: E731
    lines = [
        BEGIN,
        "## The browser page",
        "",
        "Measured by `scripts/web-bench` (headless Chromium with SwiftShader's software WebGL, the page "
        "served by `scripts/web-serve`'s server on 127.0.0.1, gzip as it sends it); %d runs each, "
        "medians. Load average at start / end: %s / %s." % (bench.runs, load_before, load_after),
        "",
        "| target | figure | verdict |",
        "|---|---|---|",
        "| download ≤ 6 MB, compressed as served | %s before the first frame, %s in all (the rest "
        "comes while the loading screen plays) | %s |" % (mb(up_front), mb(total), verdict(up_front <= DOWNLOAD_BUDGET)),
        "| page load to first frame ≤ 1.0 s, local server | first visit %d ms, return visit %d ms | %s |" % (
            statistics.median(first), statistics.median(again),
            verdict(statistics.median(first) <= FIRST_FRAME_BUDGET_MS)),
        "| frame time in the page ≤ 1.5 × the desktop program, same frames, %d × %d | worst %.2f (%s) | %s |" % (
            SIZE[0], SIZE[1], ratios[worst], worst, verdict(ratios[worst] <= FRAME_RATIO_BUDGET)),
        "",
        "Files fetched, as sent:",
        "",
        "| file | bytes | when |",
        "|---|---:|---|",
    ]
    for name, size in sorted(before.items(), key=lambda kv: -kv[1]):
        lines.append("| %s | %d | before the first frame |" % (name, size))
    for name, size in sorted(later.items(), key=lambda kv: -kv[1]):
        lines.append("| %s | %d | after it |" % (name, size))
    lines += ["", "First frame, every run (ms): first visits %s; return visits %s." % (
        ", ".join("%d" % x for x in first), ", ".join("%d" % x for x in again)), "",
        "Frame time per screen (%d frames at each screenshot of the scripted run, ms a frame):" % TIMED_FRAMES, "",
        "| screen | page | desktop | page / desktop |", "|---|---:|---:|---:|"]
    for n, (p, d) in frames.items():
        lines.append("| %s | %.2f | %.2f | %.2f |" % (n, p, d, p / d))
    lines += ["", END]
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--site", required=True)
    ap.add_argument("--desktop", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--report")
    a = ap.parse_args()
    load_before = load_average()
    bench = Bench(os.path.abspath(a.site), os.path.abspath(a.desktop), a.runs)
    try:
        text = section(bench, load_before)
    finally:
        bench.close()
    print(text)
    if a.report:
        old = open(a.report).read() if os.path.exists(a.report) else ""
        if BEGIN in old and END in old:
            new = old[:old.index(BEGIN)] + text + old[old.index(END) + len(END):]
        else:
            new = old.rstrip("\n") + "\n\n" + text + "\n"
        with open(a.report, "w") as f:
            f.write(new)
    return 0


if __name__ == "__main__":
    sys.exit(main())
