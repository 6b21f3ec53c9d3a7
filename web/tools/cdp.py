"""A small client of Chromium's DevTools protocol, over --remote-debugging-pipe.

The browser is Debian's chromium (or $MOONLIT_CHROMIUM, or the first chromium on PATH), started
headless with a fresh profile; commands and events are JSON messages ended by a NUL byte on two
pipes the browser inherits as file descriptors 3 and 4. No port is opened and nothing is
downloaded. Events are queued per session and waited for with a time limit.

WebGL is drawn without a GPU either way ($MOONLIT_WEB_GL picks):
  mesa         ANGLE on the machine's own OpenGL through EGL, Mesa's llvmpipe where there is no
               GPU, which is what the desktop program draws with (the default). Chromium lists
               software GL as blocked, hence --ignore-gpu-blocklist.
  swiftshader  Chromium's own software Vulkan under ANGLE: the same everywhere, about 2.5 times
               the CPU of the other a frame here.
"""
import base64
import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time


class CdpError(RuntimeError):
    pass


def find_chromium():
    """The browser to drive: $MOONLIT_CHROMIUM, else chromium on PATH."""
    named = os.environ.get("MOONLIT_CHROMIUM")
    if named:
        return named
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    raise CdpError("no chromium found: install Debian's chromium (scripts/web-build does) or set "
                   "MOONLIT_CHROMIUM")


GL_FLAGS = {
    "mesa": ["--use-angle=gl-egl", "--ignore-gpu-blocklist"],
    "swiftshader": ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
}

# What a page's WebGL says it draws with.
WEBGL_RENDERER = """(() => {
  const gl = document.createElement("canvas").getContext("webgl");
  if (!gl) return "no WebGL";
  const info = gl.getExtension("WEBGL_debug_renderer_info");
  return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
})()"""


def gl_choice(gl=None):
    """The WebGL backend to start Chromium with: `gl`, else $MOONLIT_WEB_GL, else mesa."""
    gl = gl or os.environ.get("MOONLIT_WEB_GL") or "mesa"
    if gl not in GL_FLAGS:
        raise CdpError("MOONLIT_WEB_GL=%s: say one of %s" % (gl, ", ".join(sorted(GL_FLAGS))))
    return gl


class Browser:
    """One headless Chromium with its own empty profile; close() ends it."""

    def __init__(self, extra_flags=(), log_path=None, gl=None):
        self.gl = gl_choice(gl)
        self.profile = tempfile.mkdtemp(prefix="moonlit-chromium-")
        flags = [
            "--headless=new", "--no-first-run", "--no-default-browser-check",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-quic", "--disable-extensions", "--disable-default-apps",
            "--user-data-dir=" + self.profile, "--remote-debugging-pipe",
            "--autoplay-policy=no-user-gesture-required",
        ] + GL_FLAGS[self.gl]
        # Chromium refuses to start as root with its sandbox on; users are not root.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        flags.extend(extra_flags)
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def pipes():
            # Through high numbers first, so neither end overwrites the other on its way to 3/4.
            high = [fcntl.fcntl(fd, fcntl.F_DUPFD, 100) for fd in (to_browser_r, from_browser_w)]
            os.dup2(high[0], 3)
            os.dup2(high[1], 4)

        log = open(log_path, "ab") if log_path else subprocess.DEVNULL
        self.process = subprocess.Popen([find_chromium()] + flags + ["about:blank"],
                                        stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                        pass_fds=(3, 4),
                                        preexec_fn=pipes, close_fds=True)
        if log_path:
            log.close()
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 0
        self._lock = threading.Lock()
        self._cond = threading.Condition(self._lock)
        self._replies = {}
        self._events = {}
        self._closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    # --- the pipe ---------------------------------------------------------------------------
    def _read(self):
        buf = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                break
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                with self._cond:
                    if "id" in msg:
                        self._replies[msg["id"]] = msg
                    else:
                        self._events.setdefault(msg.get("sessionId"), []).append(msg)
                    self._cond.notify_all()
        with self._cond:
            self._closed = True
            self._cond.notify_all()

    def send(self, method, params=None, session=None, timeout=60):
        """Sends one command and returns its result; raises CdpError on an error reply."""
        with self._cond:
            self._next_id += 1
            mid = self._next_id
        msg = {"id": mid, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        data = json.dumps(msg).encode() + b"\0"
        os.write(self._to_browser, data)
        deadline = time.monotonic() + timeout
        with self._cond:
            while mid not in self._replies:
                left = deadline - time.monotonic()
                if left <= 0 or self._closed:
                    raise CdpError("%s: no answer%s" % (method, " (browser gone)" if self._closed else ""))
                self._cond.wait(left)
            reply = self._replies.pop(mid)
        if "error" in reply:
            raise CdpError("%s: %s" % (method, reply["error"].get("message")))
        return reply.get("result", {})

    def wait_event(self, session, method, predicate=None, timeout=30):
        """The first queued event of `method` (and `predicate`) in a session, waiting for it."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                queue = self._events.get(session, [])
                for i, e in enumerate(queue):
                    if e["method"] == method and (predicate is None or predicate(e.get("params", {}))):
                        del queue[i]
                        return e.get("params", {})
                left = deadline - time.monotonic()
                if left <= 0 or self._closed:
                    raise CdpError("no %s event within %d s" % (method, timeout))
                self._cond.wait(left)

    def drain(self, session, method):
        """Takes every queued event of `method` in a session."""
        with self._cond:
            queue = self._events.get(session, [])
            taken = [e.get("params", {}) for e in queue if e["method"] == method]
            self._events[session] = [e for e in queue if e["method"] != method]
        return taken

    # --- pages ------------------------------------------------------------------------------
    def new_page(self, width=576, height=768):
        """A new tab of the given size, attached: a Page."""
        target = self.send("Target.createTarget", {"url": "about:blank", "width": width,
                                                   "height": height, "newWindow": True})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, target, session)
        for domain in ("Page", "Runtime", "Log"):
            page.send(domain + ".enable")
        page.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                         "deviceScaleFactor": 1, "mobile": False})
        return page

    def close(self):
        try:
            if self.process.poll() is None:
                try:
                    self.send("Browser.close", timeout=5)
                except CdpError:
                    pass
                try:
                    self.process.wait(5)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
        finally:
            for fd in (self._to_browser, self._from_browser):
                try:
                    os.close(fd)
                except OSError:
                    pass
            shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    """One tab, driven through its session."""

    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session

    def send(self, method, params=None, timeout=60):
        return self.browser.send(method, params, self.session, timeout)

    def wait_event(self, method, predicate=None, timeout=30):
        return self.browser.wait_event(self.session, method, predicate, timeout)

    def navigate(self, url, timeout=30):
        self.browser.drain(self.session, "Page.loadEventFired")
        reply = self.send("Page.navigate", {"url": url})
        if reply.get("errorText"):
            raise CdpError("navigate %s: %s" % (url, reply["errorText"]))
        self.wait_event("Page.loadEventFired", timeout=timeout)

    def reload(self, timeout=30):
        self.browser.drain(self.session, "Page.loadEventFired")
        self.send("Page.reload", {"ignoreCache": False})
        self.wait_event("Page.loadEventFired", timeout=timeout)

    def evaluate(self, expression, timeout=60):
        """The value of a JavaScript expression (a promise is awaited); raises on an exception."""
        reply = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                               "returnByValue": True}, timeout)
        if "exceptionDetails" in reply:
            d = reply["exceptionDetails"]
            text = d.get("exception", {}).get("description") or d.get("text")
            raise CdpError("evaluate %s: %s" % (expression[:60], text))
        return reply.get("result", {}).get("value")

    def wait_for(self, expression, timeout=60, poll=0.05):
        """Polls a JavaScript expression until it is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise CdpError("timed out after %d s waiting for %s" % (timeout, expression))
            time.sleep(poll)

    def click(self, x, y):
        """A left click at page pixels (x, y), as a mouse would."""
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                   "clickCount": 1})

    def screenshot(self):
        """The tab as PNG bytes."""
        return base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})
