"""Drives one demo's page in headless Chromium, for the page checks
(tests/web/page_check.py) and the frame-rate benchmark
(bench/web_frame_rate.py): Debian's chromium through Debian's chromedriver and
python3-selenium, both named by path so nothing is looked for or fetched,
the pages served on 127.0.0.1 by the browser build's own server
(web/page_server.py), precompressed files and all. Keys and touches go in
through the DevTools protocol, as a real keyboard's or finger's would; a
screen (a phone's size, pixel ratio and touch, or a desktop's) is emulated
through it too; the canvas is read back from a screenshot, as the screen
shows it, one pixel a CSS pixel."""

import base64
import collections
import os
import shutil
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from page_server import make_server  # noqa: E402

CHROMIUM = os.environ.get("CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("CHROMEDRIVER", "/usr/bin/chromedriver")
# Headless Chromium as a user starts it (as root it needs --no-sandbox), in
# a window the page fits in.
PLAIN_ARGUMENTS = ["--headless=new", "--no-sandbox", "--window-size=800,900"]
# The tests' setting: software GL (SwiftShader) asked for by name behind
# WebGL, and animation frames at the display's pace, never throttled as a
# hidden tab's.
STEADY_ARGUMENTS = PLAIN_ARGUMENTS + [
    "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
]
# A browser that gives no WebGL at all.
NO_WEBGL_ARGUMENTS = PLAIN_ARGUMENTS + ["--disable-webgl", "--disable-3d-apis"]
# A screen as DevTools emulates it: CSS pixels, device pixels per CSS pixel,
# a phone's viewport rules (the page's viewport meta), and touch.
Screen = collections.namedtuple("Screen", "name width height scale mobile touch")
PHONE = Screen("phone", 390, 844, 3, True, True)
SMALL_PHONE = Screen("small phone", 360, 740, 3, True, True)
NARROW_WINDOW = Screen("narrow desktop window", 500, 800, 1, False, False)
DESKTOP = Screen("desktop", 1280, 800, 1, False, False)
TOUCH_POINTS = 5

# The name under which the page fetches a model given in place of its own.
TEST_MODEL = "test-model.3ds"
POLL_S = 0.05

# Keys as the DevTools protocol types them: key, code, key code, text.
KEYS = {
    " ": (" ", "Space", 32, " "),
    "ArrowRight": ("ArrowRight", "ArrowRight", 39, None),
    "Escape": ("Escape", "Escape", 27, None),
}

# Uncaught errors and rejections, kept from the page's first script on.
RECORD_PAGE_ERRORS = """
window.pageErrors = [];
window.addEventListener("error", (event) => pageErrors.push(String(event.error || event.message)));
window.addEventListener("unhandledrejection", (event) => pageErrors.push(String(event.reason)));
"""
# Every key event as it reaches the document, where Emscripten's SDL hears it.
RECORD_KEY_EVENTS = """
window.keyEvents = [];
for (const type of ["keydown", "keyup", "keypress"]) {
  document.addEventListener(type, (event) => keyEvents.push({type: event.type, key: event.key, code: event.code,
    keyCode: event.keyCode, which: event.which, bubbles: event.bubbles, cancelable: event.cancelable,
    target: event.target.id || event.target.nodeName, at: performance.now()}), true);
}
"""

# The screenshot (PNG, base64) decoded in the page: RGBA rows, base64 again.
DECODE_PNG = """
const done = arguments[arguments.length - 1];
const image = new Image();
image.src = "data:image/png;base64," + arguments[0];
image.decode().then(() => {
  const board = document.createElement("canvas");
  board.width = image.width; board.height = image.height;
  const context = board.getContext("2d");
  context.drawImage(image, 0, 0);
  const bytes = context.getImageData(0, 0, image.width, image.height).data;
  let text = "";
  for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
  done({width: image.width, height: image.height, rgba: btoa(text)});
}, (error) => done({error: String(error)}));
"""


class Picture:
    """The canvas as RGBA bytes, row by row."""

    def __init__(self, width, height, rgba):
        self.width, self.height, self.rgba = width, height, rgba

    def pixels(self):
        return zip(self.rgba[0::4], self.rgba[1::4], self.rgba[2::4])


class WaitTimedOut(Exception):
    pass


class DemoPage:
    """One demo's page, open in its own headless Chromium until close()."""

    def __init__(self, pages_dir, demo, model_file=None, arguments=None, network=None, precompressed=True,
                 model_name=TEST_MODEL, screen=None):
        """ARGUMENTS: Chromium's (STEADY_ARGUMENTS unless given). SCREEN: a
        Screen emulated from the first page on (the window's own unless
        given). NETWORK:
        (bytes per second down and up, latency in ms), emulated through
        DevTools from the first request on. PRECOMPRESSED: whether the server
        sends the compressed files. MODEL_FILE is served as MODEL_NAME, which
        the page is given in ?model=."""
        self.server = make_server(pages_dir, extra_files={model_name: model_file} if model_file else None,
                                  precompressed=precompressed)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in STEADY_ARGUMENTS if arguments is None else arguments:
            options.add_argument(argument)
        # Chromium keeps its singleton's socket in TMPDIR and its crash
        # database under XDG_CONFIG_HOME, and leaves both when chromedriver
        # ends it: here they go in a directory of this page's, removed with it.
        self.scratch = tempfile.mkdtemp(prefix="demo-page-")
        environment = dict(os.environ, TMPDIR=self.scratch, XDG_CONFIG_HOME=os.path.join(self.scratch, "config"),
                           XDG_CACHE_HOME=os.path.join(self.scratch, "cache"))
        try:
            self.driver = webdriver.Chrome(service=Service(executable_path=CHROMEDRIVER, env=environment),
                                           options=options)
        except Exception:
            self.server.shutdown()
            shutil.rmtree(self.scratch, ignore_errors=True)
            raise
        self.driver.set_script_timeout(30)
        self.fingers = {}  # the touches held: finger id to where, in CSS pixels
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": RECORD_PAGE_ERRORS})
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": RECORD_KEY_EVENTS})
        if screen:
            self.emulate(screen)
        if network:
            throughput, latency_ms = network
            self.driver.execute_cdp_cmd("Network.enable", {})
            self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": False, "latency": latency_ms, "downloadThroughput": throughput,
                "uploadThroughput": throughput})
        self.base_url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        query = "?model=" + model_name if model_file else ""
        self.driver.get(f"{self.base_url}{demo}.html{query}")

    def emulate(self, screen):
        """Takes SCREEN's size, pixel ratio and touch from the next page loaded on."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": screen.width, "height": screen.height, "deviceScaleFactor": screen.scale,
            "mobile": screen.mobile, "screenWidth": screen.width, "screenHeight": screen.height})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {
            "enabled": screen.touch, "maxTouchPoints": TOUCH_POINTS if screen.touch else 1})

    def open(self, page):
        """Loads PAGE (a demo's name or index) in place of the one open."""
        self.driver.get(f"{self.base_url}{page}.html")

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.server.shutdown()
            self.server.server_close()
            shutil.rmtree(self.scratch, ignore_errors=True)

    def evaluate(self, expression):
        return self.driver.execute_script("return (" + expression + ");")

    def evaluate_async(self, body, *arguments):
        """Runs BODY, a script that ends by calling done(result), in the page."""
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];\n" + body, *arguments)

    def wait_for(self, expression, timeout_s):
        """Waits until EXPRESSION is true in the page; WaitTimedOut after TIMEOUT_S."""
        deadline = time.monotonic() + timeout_s
        while not self.evaluate(expression):
            if time.monotonic() > deadline:
                raise WaitTimedOut(f"waited {timeout_s} s for {expression}")
            time.sleep(POLL_S)

    def frames_run(self):
        return self.evaluate("(window.Module && Module.framesRun) || 0")

    def state(self):
        return self.evaluate('document.body.dataset.state || ""')

    def page_errors(self):
        return self.evaluate("window.pageErrors || []")

    def focus_canvas(self):
        self.evaluate('document.getElementById("canvas").focus()')

    def _key_event(self, kind, key):
        name, code, key_code, text = KEYS[key]
        event = {"type": kind, "key": name, "code": code, "windowsVirtualKeyCode": key_code,
                 "nativeVirtualKeyCode": key_code}
        if kind != "keyUp":
            event["type"] = "keyDown" if text else "rawKeyDown"
            if text:
                event["text"] = text
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", event)

    def key_down(self, key):
        self._key_event("keyDown", key)

    def key_up(self, key):
        self._key_event("keyUp", key)

    def hold_key(self, key, seconds):
        self.key_down(key)
        time.sleep(seconds)
        self.key_up(key)

    def press(self, key):
        self.key_down(key)
        self.key_up(key)

    def centre_of(self, selector):
        """Where a finger lands on SELECTOR's element: its middle, in CSS pixels."""
        box = self.evaluate(f'document.querySelector({selector!r}).getBoundingClientRect().toJSON()')
        return box["x"] + box["width"] / 2, box["y"] + box["height"] / 2

    def _touch(self, kind, fingers):
        points = [{"x": x, "y": y, "id": finger} for finger, (x, y) in fingers.items()]
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def touch_down(self, selector, finger=1):
        """FINGER on SELECTOR's element, held there; the other fingers held stay."""
        self.fingers[finger] = self.centre_of(selector)
        self._touch("touchStart", self.fingers)

    def touch_move(self, point, finger=1):
        self.fingers[finger] = point
        self._touch("touchMove", self.fingers)

    def touch_up(self, finger=1):
        """FINGER lifted; the others stay where they are. (DevTools lifts the
        fingers a touchEnd names, every finger if it names none.)"""
        self._touch("touchEnd", {finger: self.fingers.pop(finger)})

    def tap(self, selector):
        self.touch_down(selector)
        self.touch_up()

    def key_events(self):
        """The key events the document has heard since the page loaded."""
        return self.evaluate("window.keyEvents || []")

    def canvas_picture(self):
        """The canvas as shown, one pixel a CSS pixel whatever the screen's ratio."""
        box = self.evaluate('document.getElementById("canvas").getBoundingClientRect().toJSON()')
        ratio = self.evaluate("window.devicePixelRatio")
        clip = {"x": box["x"], "y": box["y"], "width": box["width"], "height": box["height"], "scale": 1 / ratio}
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png", "clip": clip})
        decoded = self.driver.execute_async_script(DECODE_PNG, shot["data"])
        if "error" in decoded:
            raise RuntimeError("the canvas screenshot could not be decoded: " + decoded["error"])
        return Picture(decoded["width"], decoded["height"], base64.b64decode(decoded["rgba"]))

    def frame_rate(self, seconds):
        """Frames the page ran per second over about SECONDS."""
        frames, started = self.frames_run(), time.monotonic()
        time.sleep(seconds)
        return (self.frames_run() - frames) / (time.monotonic() - started)
