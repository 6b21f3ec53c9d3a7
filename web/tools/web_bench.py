#!/usr/bin/env python3
"""The browser page's budgets, measured: download size, page load to first frame, frame time.

    web_bench.py --site DIR --desktop PROGRAM [--runs N] [--report bench/REPORT.md]

- Download: every file the page fetches, compressed as the server sends it (brotli copies made at
  build time, as serve.py sends them to Chromium), counted from Chromium's own network events: what comes before the first frame
  and what the page fetches after it (the resources the loading screen does not show).
- First frame: from navigation to the game's first frame on a server on 127.0.0.1, a first visit
  (empty profile: the store is made) and a return visit (the browser's caches warm), median of N.
- Frame CPU: the scripted run played by the page and by the desktop program headless at the same
  size (576 x 768): the CPU seconds every browser process spent on it, and the desktop program's,
  over the frames run. The page runs with each of the browser's WebGL backends (cdp.GL_FLAGS):
  ANGLE on Mesa's GL, as the desktop draws (the verdict), and SwiftShader.

Prints a Markdown section and, with --report, puts it into that file between the lines
<!-- web budgets --> and <!-- /web budgets --> (added at its end the first time).
"""
import argparse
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
BEGIN, END = "<!-- web budgets -->", "<!-- /web budgets -->"
# The WebGL backends the frames are measured with: the verdict's first.
GLS = ("mesa", "swiftshader")


def load_average():
    try:
        with open("/proc/loadavg") as f:
            return " ".join(f.read().split()[:3])
    except OSError:
        return "?"


class Bench:
    def __init__(self, site, desktop, runs):
        self.site = site
        self.desktop = desktop
        self.runs = runs
        self.work = tempfile.mkdtemp(prefix="moonlit-web-bench-")
        self.server = serve.make_server(site, 0, [("/e2e", os.path.join(ROOT, "tests", "e2e"))])
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def close(self):
        self.server.shutdown()
        shutil.rmtree(self.work, ignore_errors=True)

    def browser(self, gl=None):
        return cdp.Browser(gl=gl)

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
        """CPU milliseconds a frame over the scripted run: the page (every process of the
        browser, from navigation to the run's end) under each WebGL backend, and the desktop
        program (its process), the same script at the same size, in turns; medians of the runs
        by backend and kind of process, the desktop's, the frames run and what WebGL said it
        draws with."""
        script = os.path.join(ROOT, "tests", "e2e", "full_run.script")
        page_runs = {gl: [] for gl in GLS}
        desk_runs, frames, renderers = [], {}, {}
        for _ in range(self.runs):
            for gl in GLS:
                b = self.browser(gl)
                try:
                    page = b.new_page(*SIZE)
                    renderers[gl] = page.evaluate(cdp.WEBGL_RENDERER)
                    before = tree_cpu_seconds(b.process.pid)
                    page.navigate(self.url + "?seed=7&lang=en&script=/e2e/full_run.script")
                    page.wait_for('moonlit.state === "ended" || moonlit.state === "failed"', 900, poll=0.5)
                    after = tree_cpu_seconds(b.process.pid)
                    spent = {k: after.get(k, 0.0) - before.get(k, 0.0) for k in after}
                    status = page.evaluate("moonlit.exitStatus")
                    if status != 0:
                        raise RuntimeError("the page's run ended with %s: %s" % (status, page.evaluate("moonlit.error")))
                    frames[gl] = page.evaluate("moonlit.gameFrames")
                    page_runs[gl].append({k: 1000.0 * v / frames[gl] for k, v in spent.items()})
                finally:
                    b.close()
            out = os.path.join(self.work, "desktop")
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            child = subprocess.Popen([self.desktop, "--headless", "--window", "%dx%d" % SIZE, "--script", script,
                                      "--seed", "7", "--lang", "en", "--data-dir", os.path.join(out, "data")],
                                     cwd=out, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(child.pid, 0)
            if status != 0:
                raise RuntimeError("the desktop run failed")
            desk_runs.append(1000.0 * (usage.ru_utime + usage.ru_stime) / frames[GLS[0]])
        pages = {}
        for gl, runs in page_runs.items():
            kinds = sorted({k for r in runs for k in r})
            pages[gl] = {k: statistics.median(r.get(k, 0.0) for r in runs) for k in kinds}
        return pages, statistics.median(desk_runs), frames, renderers, desk_runs


def tree_cpu_seconds(root):
    """User and system seconds of a process and every process below it, as /proc has them, by
    Chromium's kind of process ("renderer": the page itself, "gpu-process", "browser", ...)."""
    parents, cpu, kinds = {}, {}, {}
    tick = os.sysconf("SC_CLK_TCK")
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        parents[int(pid)] = int(fields[1])
        cpu[int(pid)] = (int(fields[11]) + int(fields[12])) / tick
        try:
            # Chromium rewrites its command line as one string: the flag is looked for in it.
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                found = re.search(rb"--type=([a-z-]+)", f.read())
            kind = found.group(1).decode() if found else "browser"
        except OSError:
            kind = "browser"
        kinds[int(pid)] = kind
    totals, todo = {}, [root]
    while todo:
        pid = todo.pop()
        totals[kinds.get(pid, "browser")] = totals.get(kinds.get(pid, "browser"), 0.0) + cpu.get(pid, 0.0)
        todo.extend(p for p, parent in parents.items() if parent == pid)
    return totals


def mb(n):
    return "%.2f MB" % (n / 1e6)


def section(bench, load_before):
    before, later = bench.download()
    first, again = bench.first_frames()
    pages, desk_ms, frames, renderers, desk_runs = bench.frames()
    all_ms = {gl: sum(page.values()) for gl, page in pages.items()}
    mesa, swift = pages["mesa"], pages["swiftshader"]
    load_after = load_average()
    up_front, total = sum(before.values()), sum(before.values()) + sum(later.values())
    verdict = lambda ok: "pass" if ok else "**MISS**"  # noqa: E731
    lines = [
        BEGIN,
        "## The browser page",
        "",
        "Measured by `scripts/web-bench` (headless Chromium, WebGL through ANGLE on the machine's Mesa GL "
        "as the desktop draws, \"%s\", unless said; the page served by `scripts/web-serve`'s server on "
        "127.0.0.1, brotli as it sends it); %d runs each, medians. Load average at start / end: %s / %s." % (
            renderers["mesa"], bench.runs, load_before, load_after),
        "",
        "| target | figure | verdict |",
        "|---|---|---|",
        "| download ≤ 6 MB, compressed as served | %s before the first frame, %s in all (the rest "
        "comes while the loading screen plays) | %s |" % (mb(up_front), mb(total), verdict(total <= DOWNLOAD_BUDGET)),
        "| page load to first frame ≤ 1.0 s, local server | first visit %d ms, return visit %d ms | %s |" % (
            statistics.median(first), statistics.median(again),
            verdict(statistics.median(first) <= FIRST_FRAME_BUDGET_MS)),
        "| frame CPU in the page ≤ 1.5 × the desktop program, same frames, %d × %d | every browser "
        "process, the GPU process's drawing included, %.2f (%.2f ms against %.2f ms a frame); the page's "
        "own process %.2f (%.2f ms); with SwiftShader's WebGL instead, %.2f (%.2f ms) | %s |" % (
            SIZE[0], SIZE[1], all_ms["mesa"] / desk_ms, all_ms["mesa"], desk_ms,
            mesa.get("renderer", 0.0) / desk_ms, mesa.get("renderer", 0.0),
            all_ms["swiftshader"] / desk_ms, all_ms["swiftshader"],
            verdict(all_ms["mesa"] / desk_ms <= FRAME_RATIO_BUDGET)),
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
    by_kind = lambda page: ", ".join("%s %.2f" % kv for kv in sorted(page.items()))  # noqa: E731
    lines += ["", "First frame, every run (ms): first visits %s; return visits %s." % (
        ", ".join("%d" % x for x in first), ", ".join("%d" % x for x in again)), "",
        "Frame CPU: the scripted run (%d game frames, every one drawn), CPU seconds over frames, from "
        "navigation to the run's end for the page, the whole process for the desktop (Mesa's llvmpipe "
        "threads included). The page's process runs the game and hands its drawing to the browser's "
        "GPU process, which rasterises it in software here as a machine without a GPU must: with "
        "ANGLE on Mesa's llvmpipe, as the desktop does, or with SwiftShader (\"%s\"). Median ms a "
        "frame by process, Mesa: %s; SwiftShader: %s; desktop %.2f (runs: %s)." % (
            frames["mesa"], renderers["swiftshader"], by_kind(mesa), by_kind(swift), desk_ms,
            ", ".join("%.2f" % x for x in desk_runs)),
        "", END]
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
