#!/usr/bin/env python3
"""The browser page tested in Debian's headless Chromium, against the desktop program.

    web_test.py --site DIR --desktop PROGRAM [--quick] [--keep DIR] [CHECK ...]

Serves the site on 127.0.0.1 (cross-origin isolated, gzip as a server sends it), drives
Chromium through its DevTools protocol (cdp.py) and compares what the page did with what the
desktop program does headless on the same script and seed:

  full-run      tests/e2e/full_run.script: the trace equals the desktop's line for line, the
                scene dump is the same, every screenshot matches within the tolerance below
  reload        an unlock (the rate button) survives a reload: no first-run defaults written
                again, the level screen opens with the dress-up stage unlocked
  context-loss  a lost WebGL context holds the frames, is restored, and the next screenshot
                matches the desktop's
  hidden-tab    a hidden tab stops the game's clock and its audio, and both go on when shown
  back-button   the browser's back button is the back key: the main menu asks to quit
  second-tab    a second tab waits (and says so) while the first plays, then starts with the
                store as the first left it
  headers       the page is served cross-origin isolated and compressed (brotli where taken);
                says what the browser's WebGL draws with (cdp.py: $MOONLIT_WEB_GL)

--quick runs headers, reload and back-button (the part ./test runs when the web build is cached).
A screenshot matches when at most 1 % of its pixels differ by more than 24 of 255 in a channel:
the browser's WebGL (through ANGLE, on Mesa or SwiftShader) and the desktop's renderer sample
scaled text and picture edges a little differently, and nothing else differs. Ends with "N passed, N failed".
"""
import argparse
import base64
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import pngdiff  # noqa: E402
import serve  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
E2E = os.path.join(ROOT, "tests", "e2e")
SEED = "7"
LANG = "en"
TOLERANCE = 24          # per channel, of 255
MOST_DIFFERING = 0.01   # share of a picture's pixels

# Small scripts of the checks (design points, origin bottom left), served under /t/.
SCRIPTS = {
    # To the level screen, the dress-up stage unlocked through the rate-us popup.
    "unlock.script": "wait 10.2\nwait 3\ntap 150 200\nwait 1.5\ntap 188 780\nwait 0.5\n"
                     "tap 293 391\nwait 0.3\n",
    # To the level screen, its picture and its scene.
    "level.script": "wait 10.2\nwait 3\ntap 150 200\nwait 1.5\ndump level.txt\n",
    # The main menu for a good while, then its picture.
    "menu.script": "wait 10.2\nwait 30\nscreenshot menu.png\n",
}


class Failed(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failed(message)


class Run:
    """Everything one test run shares: the server, the desktop's references, a work folder."""

    def __init__(self, site, desktop, keep):
        self.site = site
        self.desktop = desktop
        self.work = keep or tempfile.mkdtemp(prefix="moonlit-web-test-")
        os.makedirs(self.work, exist_ok=True)
        self.scripts = os.path.join(self.work, "scripts")
        os.makedirs(self.scripts, exist_ok=True)
        for name, text in SCRIPTS.items():
            with open(os.path.join(self.scripts, name), "w") as f:
                f.write(text)
        self.server = serve.make_server(site, 0, [("/e2e", E2E), ("/t", self.scripts)])
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.references = {}

    def close(self, keep):
        self.server.shutdown()
        if not keep:
            shutil.rmtree(self.work, ignore_errors=True)

    def folder(self, name):
        path = os.path.join(self.work, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def desktop_run(self, script_path, name, data=None):
        """The desktop program's headless run of a script: its folder (trace.txt, outputs)."""
        key = (script_path, data)
        if key in self.references:
            return self.references[key]
        out = self.folder("desktop-" + name)
        data_dir = data or os.path.join(out, "data")
        cmd = [self.desktop, "--headless", "--script", script_path, "--seed", SEED, "--lang", LANG,
               "--data-dir", data_dir, "--trace", os.path.join(out, "trace.txt"),
               "--log", os.path.join(out, "log.txt")]
        done = subprocess.run(cmd, cwd=out, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=600)
        check(done.returncode == 0, "desktop run of %s: exit %d\n%s" % (
            name, done.returncode, done.stdout.decode(errors="replace")[-2000:]))
        self.references[key] = out
        return out

    def browser(self):
        return cdp.Browser(log_path=os.path.join(self.work, "chromium.log"))


def page_url(run, script=None, **params):
    query = {"seed": SEED, "lang": LANG}
    query.update(params)
    if script:
        query["script"] = script
    return run.url + "?" + "&".join("%s=%s" % kv for kv in query.items())


def wait_started(page, timeout=60):
    state = page.wait_for('moonlit.state !== "loading" && moonlit.state', timeout)
    check(state in ("running", "ended", "waiting"), "the page did not start: %s %s" % (
        state, page.evaluate("moonlit.error")))
    return state


def play_script(page, url, timeout=900):
    """Loads a page that plays a script and waits for its end; its exit status must be 0."""
    page.navigate(url)
    page.wait_for('moonlit.state === "ended" || moonlit.state === "failed"', timeout, poll=0.5)
    status, error = page.evaluate("[moonlit.exitStatus, moonlit.error]")
    check(status == 0, "the page's script run ended with %s: %s" % (status, error))


def fetch_run_files(page, into):
    """Copies every file of the page's /run folder into `into`."""
    os.makedirs(into, exist_ok=True)
    for name in page.evaluate('moonlit.listFiles("/run")'):
        data = base64.b64decode(page.evaluate('moonlit.readFile("/run/%s")' % name))
        with open(os.path.join(into, name), "wb") as f:
            f.write(data)


def read_lines(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().splitlines()


def same_trace(desktop_dir, page_dir):
    a = read_lines(os.path.join(desktop_dir, "trace.txt"))
    b = read_lines(os.path.join(page_dir, "trace.txt"))
    for i, (x, y) in enumerate(zip(a, b)):
        check(x == y, "trace line %d: desktop %r, page %r" % (i + 1, x, y))
    check(len(a) == len(b), "trace: desktop %d lines, page %d" % (len(a), len(b)))
    return len(a)


def same_picture(desktop_png, page_png):
    with open(desktop_png, "rb") as f:
        a = f.read()
    with open(page_png, "rb") as f:
        b = f.read()
    differing, total, largest = pngdiff.compare(a, b, TOLERANCE)
    check(differing <= MOST_DIFFERING * total, "%s: %d of %d pixels differ by more than %d "
          "(largest %d)" % (os.path.basename(page_png), differing, total, TOLERANCE, largest))
    return differing / total


def lock_row(dump_path):
    for line in read_lines(dump_path):
        cols = line.split("\t")
        if len(cols) > 4 and cols[2] == "Level_lock_linkgametwogirl.png":
            return float(cols[3]), float(cols[4])
    raise Failed("no lock picture in " + dump_path)


# --- Checks ---------------------------------------------------------------------------------------
def check_headers(run):
    req = urllib.request.Request(run.url + "moonlit.wasm", headers={"Accept-Encoding": "gzip"})
    with urllib.request.urlopen(req) as r:
        h = r.headers
        check(h["Cross-Origin-Opener-Policy"] == "same-origin", "no COOP header")
        check(h["Cross-Origin-Embedder-Policy"] == "require-corp", "no COEP header")
        check(h["Content-Encoding"] == "gzip", "the wasm is not compressed")
        check(h["Content-Type"] == "application/wasm", "the wasm's type is " + str(h["Content-Type"]))
    # A browser that takes brotli gets the copy made at build time, and it is this wasm's; one
    # that refuses it (q=0) gets gzip.
    for accept, want in (("gzip, deflate, br", "br"), ("br;q=0, gzip", "gzip")):
        req = urllib.request.Request(run.url + "moonlit.wasm", headers={"Accept-Encoding": accept})
        with urllib.request.urlopen(req) as r:
            check(r.headers["Content-Encoding"] == want, "asked with %r, sent %s" % (accept, r.headers["Content-Encoding"]))
            body = r.read()
        if want == "br":
            plain = subprocess.run(["brotli", "-d", "-c"], input=body, capture_output=True, check=False).stdout
            with open(os.path.join(run.site, "moonlit.wasm"), "rb") as f:
                check(plain == f.read(), "the brotli copy sent is not the wasm's")
    b = run.browser()
    try:
        page = b.new_page()
        page.navigate(run.url)
        check(page.evaluate("crossOriginIsolated") is True, "the page is not cross-origin isolated")
        renderer = page.evaluate(cdp.WEBGL_RENDERER)
        check(renderer != "no WebGL", "Chromium gives no WebGL with MOONLIT_WEB_GL=%s" % b.gl)
        wait_started(page)
        check(page.evaluate("document.scrollingElement.scrollHeight <= innerHeight"), "the page scrolls")
    finally:
        b.close()
    return "WebGL: " + renderer


def check_full_run(run):
    script = os.path.join(E2E, "full_run.script")
    desktop = run.desktop_run(script, "full_run")
    b = run.browser()
    try:
        page = b.new_page()
        play_script(page, page_url(run, "/e2e/full_run.script"))
        out = run.folder("page-full_run")
        fetch_run_files(page, out)
    finally:
        b.close()
    lines = same_trace(desktop, out)
    with open(os.path.join(desktop, "photo_dump.txt")) as f, open(os.path.join(out, "photo_dump.txt")) as g:
        check(f.read() == g.read(), "photo_dump.txt differs from the desktop's")
    shots = sorted(n for n in os.listdir(desktop) if n.endswith(".png"))
    check(shots, "the desktop run took no screenshot")
    worst = max(same_picture(os.path.join(desktop, n), os.path.join(out, n)) for n in shots)
    return "%d trace lines equal, %d screenshots (worst %.2f %% of pixels off)" % (lines, len(shots), 100 * worst)


def store_value(page, key):
    """A key's value in the page's store file as it is now, read with Python's SQLite."""
    tmp = tempfile.mkdtemp(prefix="moonlit-store-")
    try:
        for name in page.evaluate('moonlit.listFiles("/data")'):
            if name.startswith("settings.sqlite"):
                with open(os.path.join(tmp, name), "wb") as f:
                    f.write(base64.b64decode(page.evaluate('moonlit.readFile("/data/%s")' % name)))
        db = sqlite3.connect(os.path.join(tmp, "settings.sqlite"))
        row = db.execute("SELECT value FROM settings WHERE key = ?", (key,)).fetchone()
        db.close()
        return row[0] if row else None
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def check_reload(run):
    b = run.browser()
    try:
        page = b.new_page()
        play_script(page, page_url(run, "/t/unlock.script"))
        check(page.evaluate("moonlit.syncs") > 0, "no store sync reached the browser's storage")
        unlocked = run.folder("page-unlock")
        fetch_run_files(page, unlocked)
        written = [l.split()[-1] for l in read_lines(os.path.join(unlocked, "trace.txt"))
                   if " store chack_lock_level " in l]
        check(written, "the unlock run did not open the rate lock")
        play_script(page, page_url(run, "/t/level.script"))  # the page loaded again
        out = run.folder("page-reload")
        fetch_run_files(page, out)
        check(str(store_value(page, "chack_lock_level")) == written[-1], "the rate lock is not open in the store")
    finally:
        b.close()
    trace = read_lines(os.path.join(out, "trace.txt"))
    check(not any(" store temp " in l for l in trace), "the first-run defaults were written again")
    check(lock_row(os.path.join(out, "level.txt")) == (2000.0, 2000.0),
          "the dress-up stage is locked again after the reload")


def check_context_loss(run):
    desktop = run.desktop_run(os.path.join(run.scripts, "menu.script"), "menu")
    b = run.browser()
    try:
        page = b.new_page()
        page.navigate(page_url(run, "/t/menu.script"))
        wait_started(page)
        page.wait_for("moonlit.gameFrames > 700", 120)
        page.evaluate("window.lose = document.getElementById('canvas').getContext('webgl2')"
                      " || document.getElementById('canvas').getContext('webgl');"
                      " window.loseExt = lose.getExtension('WEBGL_lose_context'); loseExt.loseContext(); 1")
        page.wait_for("moonlit.contextLost", 10)
        held = page.evaluate("moonlit.gameFrames")
        time.sleep(1.0)
        check(page.evaluate("moonlit.gameFrames") == held, "frames went on without a context")
        page.evaluate("loseExt.restoreContext(); 1")
        page.wait_for("!moonlit.contextLost", 10)
        page.wait_for('moonlit.state === "ended" || moonlit.state === "failed"', 300, poll=0.5)
        status, error = page.evaluate("[moonlit.exitStatus, moonlit.error]")
        check(status == 0, "the run after the lost context ended with %s: %s" % (status, error))
        out = run.folder("page-context")
        fetch_run_files(page, out)
    finally:
        b.close()
    same_picture(os.path.join(desktop, "menu.png"), os.path.join(out, "menu.png"))


def live_page(browser, run, frames):
    """A new tab playing the game live, once it has run `frames` game frames."""
    page = browser.new_page()
    page.navigate(page_url(run))
    wait_started(page)
    page.wait_for("moonlit.gameFrames > %d" % frames, 60)
    return page


def check_hidden_tab(run):
    b = run.browser()
    try:
        page = live_page(b, run, 60)
        check(page.evaluate("moonlit.audioState()") == "running", "no audio plays: %s" % page.evaluate(
            "moonlit.audioState()"))
        window = b.send("Browser.getWindowForTarget", {"targetId": page.target})["windowId"]
        b.send("Browser.setWindowBounds", {"windowId": window, "bounds": {"windowState": "minimized"}})
        page.wait_for('document.visibilityState === "hidden"', 10)
        page.wait_for("moonlit.inBackground", 10)
        held = page.evaluate("moonlit.gameFrames")
        time.sleep(1.0)
        check(page.evaluate("moonlit.gameFrames") == held, "the game's clock went on in a hidden tab")
        check(page.evaluate("moonlit.audioState()") != "running", "audio played on in a hidden tab")
        b.send("Browser.setWindowBounds", {"windowId": window, "bounds": {"windowState": "normal"}})
        page.wait_for("!moonlit.inBackground", 10)
        page.wait_for("moonlit.gameFrames > %d" % (held + 30), 20)
        check(page.evaluate("moonlit.audioState()") == "running", "the audio did not come back")
    finally:
        b.close()


def check_back_button(run):
    b = run.browser()
    try:
        page = live_page(b, run, 13 * 60)  # the main menu is up
        page.evaluate("history.back(); 1")
        page.wait_for("!document.getElementById('cards').hidden", 10)
        check(page.evaluate("document.getElementById('card-title').textContent") == "Quit the game?",
              "the back key did not ask to quit")
        page.evaluate("[...document.querySelectorAll('#card-buttons button')]"
                      ".find(b => b.textContent === 'No').click(); 1")
        check(page.evaluate("document.getElementById('cards').hidden"), "the question stayed up")
        check(page.evaluate("moonlit.state") == "running", "'No' ended the game")
    finally:
        b.close()


def check_second_tab(run):
    b = run.browser()
    try:
        first = b.new_page()
        play_script(first, page_url(run, "/t/unlock.script"))
        first.navigate(page_url(run))
        wait_started(first)
        second = b.new_page()
        second.navigate(page_url(run, "/t/level.script"))
        second.wait_for('moonlit.state === "waiting"', 30)
        check("another tab" in second.evaluate("document.getElementById('note').textContent"),
              "the waiting tab does not say why")
        first.close()
        second.wait_for('moonlit.state === "ended" || moonlit.state === "failed"', 300, poll=0.5)
        status, error = second.evaluate("[moonlit.exitStatus, moonlit.error]")
        check(status == 0, "the second tab's run ended with %s: %s" % (status, error))
        out = run.folder("page-second-tab")
        fetch_run_files(second, out)
    finally:
        b.close()
    check(lock_row(os.path.join(out, "level.txt")) == (2000.0, 2000.0),
          "the second tab lost the first tab's unlock")


CHECKS = [("headers", check_headers), ("reload", check_reload), ("back-button", check_back_button),
          ("hidden-tab", check_hidden_tab), ("second-tab", check_second_tab),
          ("context-loss", check_context_loss), ("full-run", check_full_run)]
QUICK = ("headers", "reload", "back-button")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--site", required=True)
    ap.add_argument("--desktop", required=True, help="the desktop program, for the reference runs")
    ap.add_argument("--quick", action="store_true")
    ap.add_argument("--keep", help="keep every output in this folder")
    ap.add_argument("checks", nargs="*")
    a = ap.parse_args()
    names = [n for n, _ in CHECKS]
    wanted = a.checks or (list(QUICK) if a.quick else names)
    unknown = [w for w in wanted if w not in names]
    if unknown:
        ap.error("unknown check %s (checks: %s)" % (", ".join(unknown), ", ".join(names)))
    run = Run(os.path.abspath(a.site), os.path.abspath(a.desktop), a.keep)
    passed = failed = 0
    try:
        for name, fn in CHECKS:
            if name not in wanted:
                continue
            start = time.monotonic()
            try:
                detail = fn(run)
                passed += 1
                print("web-test: %-13s ok   %5.1f s%s" % (name, time.monotonic() - start,
                                                          "  " + detail if detail else ""), flush=True)
            except Exception as e:  # noqa: BLE001 - every failure is reported, the rest run on
                failed += 1
                print("web-test: %-13s FAIL %5.1f s  %s" % (name, time.monotonic() - start, e), flush=True)
                if not isinstance(e, Failed):
                    traceback.print_exc()
    finally:
        run.close(a.keep)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
