#!/usr/bin/python3
# The browser build played in headless Chromium against the replay runner's frames (the title,
# walks, the closing message), with the shot heard at the player's output as loud as it was
# pushed (the AudioWorklet's and the ScriptProcessor's) and ESC ending it; the game's pace over
# animation frames the test drives (60 and 144 Hz, a hidden tab, a pause, late music); the
# page as players keep it: the touch pad, a gamepad, loading and failures, the browser's own
# keys, the button beside the picture, a visit with the server gone; demos: one recorded in
# the browser plays as recorded on the desktop runner, and the runner's demos play in the
# browser (named in the URL, or dropped on the page) to the runner's last frame.
# Usage (build-web/ built, and tublo-replay): browser_test.py WEB_DIR TUBLO_REPLAY GOLDEN_DIR DATA_DIR
import http.server
import os
import re
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import headless_chrome  # noqa: E402  (from tests/support)

WEB, REPLAY, GOLDEN, DATA = [os.path.abspath(a) for a in sys.argv[1:5]] if len(sys.argv) >= 5 else [None] * 4
# Page-side helpers: a PNG decoded by the browser (no colour conversion), the canvas, and
# the count of pixels that differ within rows y0..y1 (all: 0..480), leaving out "FPS:"
# and its four digits when asked.
HELPERS = """
window.testImage = async (url) => {
  const blob = await (await fetch(url)).blob();
  const bitmap = await createImageBitmap(blob, { colorSpaceConversion: "none", premultiplyAlpha: "none" });
  const c = new OffscreenCanvas(640, 480).getContext("2d");
  c.drawImage(bitmap, 0, 0);
  return c.getImageData(0, 0, 640, 480).data;
};
window.testCanvas = () => document.getElementById("canvas").getContext("2d").getImageData(0, 0, 640, 480).data;
window.testDiffer = (a, b, withoutFps, y0, y1) => {
  let n = 0;
  for (let y = y0; y < y1; ++y)
    for (let x = 0; x < 640; ++x) {
      if (withoutFps && y >= 460 && x < 128) continue;
      const i = 4 * (640 * y + x);
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++n;
    }
  return n;
};
"""

# A flat strip with a pistol four steps from the start and nothing else: walking right
# picks it up, SPACE fires it, and the strip's end brings the closing message.
STRIP_LEVELS = "".join(
    ["Browser test: one flat level.\n!0 Test Strip\n"]
    + ["0" * 100 + "\n"] * 13 + ["a" * 100 + "\n", "b" * 100 + "\n"]
    + ["0" * 100 + "\n"] * 15
    + ["0" * 100 + "\n"] * 12 + ["00000" + "2" + "0" * 94 + "\n"] + ["0" * 100 + "\n"] * 2)
# Sound effects only: the music would hide whether a shot was heard.
QUIET_INI = "directsound = true\nmidimusic = false\ncdmusic = false\nwavemusic = false\n" \
            "pixeldepth = 32\nusetimer = true\ntargetmspf = 16\n"
# The WAV music in place of the MIDI music.
WAV_INI = QUIET_INI.replace("wavemusic = false", "wavemusic = true")


def ruler_levels():
    """A flat level with clouds and bushes spaced so that no two steps of a walk to the
    right look alike: the frame tells the tick."""
    sky = [["0"] * 100 for _ in range(13)]
    for c in range(0, 99, 4):
        row = 1 + (c * 7) % 9
        sky[row][c], sky[row][c + 1] = "5", "6"
    for c in range(3, 97, 7):
        sky[12][c:c + 3] = ["7", "8", "9"]
    rows = ["".join(r) for r in sky] + ["a" * 100, "b" * 100] + ["0" * 100] * 30
    return "Browser test: a flat level whose sky differs at every step.\n!0 Ruler\n" + "".join(r + "\n" for r in rows)


# Ticks of the walk on the ruler the replay runner shoots (0: the first game frame, which
# runs none); the tests look for the canvas among them.
RULER_TICKS = sorted({0, 1, 2} | set(range(58, 64)) | set(range(118, 124)) | set(range(230, 251)))
# The same for walking and jumping on the ruler (RIGHT and UP held), and for walking right
# on the shipped first level.
JUMP_TICKS = sorted({0, 1, 2} | set(range(10, 15)) | set(range(36, 45)))
WALK_TICKS = [0, 1, 2, 28, 29, 30, 31, 32]

# Installed before the page's scripts: navigator.getGamepads answers with one standard pad
# whose buttons (by number) and stick the test sets with testPadSet.
STUB_GAMEPAD = """
(() => {
  const pad = { id: "Test pad", index: 0, connected: true, mapping: "standard", timestamp: 0,
                axes: [0, 0, 0, 0], buttons: [] };
  for (let i = 0; i < 17; ++i) pad.buttons.push({ pressed: false, touched: false, value: 0 });
  navigator.getGamepads = () => [pad, null, null, null];
  window.testPadSet = (held, x) => {
    pad.buttons.forEach((b, i) => { b.pressed = b.touched = held.includes(i); b.value = b.pressed ? 1 : 0; });
    pad.axes[0] = x;
    ++pad.timestamp;
  };
  window.testPlugPad = () => window.dispatchEvent(new Event("gamepadconnected"));
})();
"""
PAD_A, PAD_X, PAD_BACK, PAD_START = 0, 2, 8, 9

# Rectangles of the canvas, the full-screen button (None when not shown) and the touch
# pad's keys, in CSS pixels as [left, top, right, bottom], and the viewport's size.
LAYOUT = """
const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
const shown = (e) => e.offsetParent !== null && getComputedStyle(e).display !== "none";
const button = document.getElementById("fullscreen"), record = document.getElementById("record");
return { canvas: box(document.getElementById("canvas")), button: shown(button) ? box(button) : null,
         record: shown(record) ? box(record) : null,
         keys: shown(document.getElementById("pad"))
             ? Object.fromEntries([...document.querySelectorAll(".pad-key")].map((k) => [k.dataset.key, box(k)])) : {},
         width: innerWidth, height: innerHeight };
"""


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]

# Installed before the page's scripts: animation frames come when the test runs them, at
# timestamps it chooses (testRefresh), and the tab is hidden or shown at its word (testHide),
# so a 144 Hz display or 5 s in a hidden tab take no wall time.
DRIVEN_FRAMES = """
(() => {
  let waiting = [], now = 1000, hidden = false;
  window.requestAnimationFrame = (callback) => waiting.push(callback);
  const turn = () => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(0);
  });
  // `count` refreshes `period` ms apart; after each the page runs what it started.
  window.testRefresh = async (count, period) => {
    for (let i = 0; i < count; ++i) {
      now += period;
      const due = waiting;
      waiting = [];
      for (const callback of due) callback(now);
      await turn();
    }
  };
  window.testAdvance = (ms) => { now += ms; };
  Object.defineProperty(document, "hidden", { get: () => hidden });
  Object.defineProperty(document, "visibilityState", { get: () => (hidden ? "hidden" : "visible") });
  window.testHide = (on) => {
    hidden = on;
    document.dispatchEvent(new Event("visibilitychange"));
  };
})();
"""


def replay(script, folder, out, *options):
    """Runs tublo-replay on `script` with the game in `folder`; shots are written in `out`.
    Returns what it said."""
    result = subprocess.run([REPLAY, "--dir", folder, *options, "-"], input=script, text=True, cwd=out,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    assert result.returncode == 0, result.stdout
    return result.stdout


# Cleared, the server holds back what is under midi/ until it is set again.
MIDI_GATE = threading.Event()
MIDI_GATE.set()
# Cleared, the server holds back tublo.data until it is set again.
DATA_GATE = threading.Event()
DATA_GATE.set()


class Quiet(http.server.SimpleHTTPRequestHandler):
    """build-web/ with nothing cached, every path asked for noted, midi/ behind MIDI_GATE and
    tublo.data behind DATA_GATE. `blocked` paths answer with an HTTP error (a number) or
    with other bytes in the file's place; while `offline`, nothing of the build answers at
    all (the test's own files under test/ still do); `sw_version` is served as sw.js's."""
    requested = []
    blocked = {}
    offline = False
    sw_version = None

    def do_GET(self):
        Quiet.requested.append(self.path)
        path = self.path.split("?")[0]
        if Quiet.offline and not path.startswith("/test/"):
            self.close_connection = True  # no answer, as with the network gone
            return
        if path in Quiet.blocked:
            answer = Quiet.blocked[path]
            if isinstance(answer, int):
                self.send_error(answer)
            else:
                self.send_response(200)
                self.send_header("Content-Length", str(len(answer)))
                self.end_headers()
                self.wfile.write(answer)
            return
        if path == "/sw.js" and Quiet.sw_version:
            with open(os.path.join(WEB, "sw.js"), "rb") as f:
                body = re.sub(rb'kVersion = "[^"]*"', b'kVersion = "' + Quiet.sw_version.encode() + b'"', f.read())
            self.send_response(200)
            self.send_header("Content-Type", "text/javascript")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if path.startswith("/midi/"):
            MIDI_GATE.wait(120)
        if path == "/tublo.data":
            DATA_GATE.wait(120)
        super().do_GET()

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class Server(socketserver.ThreadingTCPServer):
    """The test's server: a page that goes away (a reload, a failed start) while a file is on
    its way is no error."""
    daemon_threads = True

    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


class BrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="tublo-web-test-")
        shutil.rmtree(os.path.join(WEB, "test"), ignore_errors=True)
        os.makedirs(os.path.join(WEB, "test"))
        with open(os.path.join(WEB, "test", "strip.dat"), "w") as f:
            f.write(STRIP_LEVELS)
        with open(os.path.join(WEB, "test", "quiet.ini"), "w") as f:
            f.write(QUIET_INI)
        with open(os.path.join(WEB, "test", "nolevels.dat"), "w") as f:
            f.write("A levels file without a single level.\n")
        with open(os.path.join(WEB, "test", "wav.ini"), "w") as f:
            f.write(WAV_INI)
        with open(os.path.join(WEB, "test", "ruler.dat"), "w") as f:
            f.write(ruler_levels())
        # The same strip for the replay runner, with the shipped sounds beside it.
        cls.strip = os.path.join(cls.work, "strip")
        os.makedirs(cls.strip)
        for name in os.listdir(DATA):
            if name not in ("levels.dat", "tublo.ini") and os.path.isfile(os.path.join(DATA, name)):
                shutil.copy(os.path.join(DATA, name), cls.strip)
        shutil.copy(os.path.join(WEB, "test", "strip.dat"), os.path.join(cls.strip, "levels.dat"))
        shutil.copy(os.path.join(WEB, "test", "quiet.ini"), os.path.join(cls.strip, "tublo.ini"))
        # The walk to the right on the ruler with the shipped settings, shot at RULER_TICKS.
        ruler = os.path.join(cls.work, "ruler")
        shutil.copytree(DATA, ruler, ignore=lambda folder, names: ["levels.dat"])
        shutil.copy(os.path.join(WEB, "test", "ruler.dat"), os.path.join(ruler, "levels.dat"))
        for folder, keys, ticks, game in (("ruler", "RIGHT", RULER_TICKS, ruler), ("jump", "RIGHT UP", JUMP_TICKS, ruler),
                                          ("walk0", "RIGHT", WALK_TICKS, DATA)):
            os.makedirs(os.path.join(WEB, "test", folder), exist_ok=True)
            replay("step 16\nframes 2\npress SPACE %s\nframes 1\nshot 0.png\nrelease SPACE\n" % keys +
                   "".join("frames 1\n" + ("shot %d.png\n" % t if t in ticks else "") for t in range(1, ticks[-1] + 1)),
                   game, os.path.join(WEB, "test", folder))
        shutil.copy(os.path.join(GOLDEN, "title-32.png"), os.path.join(WEB, "test"))

        handler = lambda *a, **k: Quiet(*a, directory=WEB, **k)
        cls.server = Server(("127.0.0.1", 0), handler)
        cls.port = cls.server.server_address[1]
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

        cls.driver = headless_chrome.start(os.path.join(cls.work, "profile"))

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        """Every test starts as a first visit, on a desktop: the origin's offline copy and
        storage are gone, no phone or touch screen is emulated, the server answers."""
        self.driver.get("about:blank")
        self.driver.execute_cdp_cmd("Storage.clearDataForOrigin", {
            "origin": "http://127.0.0.1:%d" % self.port, "storageTypes": "all"})
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        Quiet.blocked, Quiet.offline, Quiet.sw_version = {}, False, None

    def open(self, query="", driven=False):
        self.driver.get("http://127.0.0.1:%d/tublo.html%s" % (self.port, query))
        try:
            # Driven, the host's first wait for an animation frame (before the title) needs one.
            self.wait_for(lambda: (driven and self.refresh(1)) or self.call("framesShown") > 0, 10,
                          "no frame reached the canvas")
        except AssertionError:
            for line in self.driver.get_log("browser"):
                print(line["message"], file=sys.stderr)
            raise

    def call(self, hook):
        return self.driver.execute_script("return window.tubloTest ? tubloTest.%s() : 0" % hook)

    def wait_for(self, condition, seconds, what):
        """Fails saying `what` (or what it returns, when it is a function) unless `condition`
        holds within `seconds`."""
        end = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > end:
                self.fail(what() if callable(what) else what)
            time.sleep(0.02)

    def settled(self, counter, seconds, what):
        """Waits until the page's `counter` stays the same for 0.3 s; returns its value."""
        end = time.monotonic() + seconds
        value = self.call(counter)
        while True:
            time.sleep(0.3)
            now = self.call(counter)
            if now == value:
                return now
            if time.monotonic() > end:
                self.fail(what)
            value = now

    def differing(self, urls, without_fps, rows=(0, 480)):
        """Pixels of the canvas now that differ from each PNG at `urls` (under the page)."""
        return self.driver.execute_async_script(HELPERS + """
            const [urls, withoutFps, y0, y1, done] = arguments;
            const frame = testCanvas().slice();
            Promise.all(urls.map(testImage)).then((images) =>
                done(images.map((im) => testDiffer(frame, im, withoutFps, y0, y1))));
            """, urls, without_fps, rows[0], rows[1])

    def keys(self, *steps):
        """("down", KEY) / ("up", KEY) / ("pause", seconds) steps, sent together."""
        chain = ActionChains(self.driver)
        for kind, key in steps:
            chain = chain.key_down(key) if kind == "down" else chain.key_up(key) if kind == "up" else chain.pause(key)
        chain.perform()

    def tap(self, key):
        """A short press, as a player's: the game reads M, N and fire in its ticks, and a
        frame that falls between two ticks reads none; 50 ms spans three frames."""
        self.keys(("down", key), ("pause", 0.05), ("up", key))

    # ---- Animation frames the test drives ------------------------------------------------

    def open_driven(self, query="?levels=test/ruler.dat", also=""):
        """Opens the page (the ruler, the shipped settings) with DRIVEN_FRAMES in place, and
        `also` (another script run before the page's)."""
        script = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": DRIVEN_FRAMES + also})
        try:
            self.open(query, driven=True)
        finally:
            self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", script)

    def refresh(self, count, hz=60):
        """Runs `count` animation frames of a `hz` display."""
        self.driver.set_script_timeout(60)
        self.driver.execute_async_script(
            "const done = arguments[2]; window.testRefresh ? testRefresh(arguments[0], arguments[1]).then(done) : done()",
            count, 1000.0 / hz)

    def tick_shown(self, near, walk="ruler", shot=RULER_TICKS):
        """The tick of the ruler walk (or of another `walk` shot at ticks `shot`) the canvas
        shows, looked for among those within 8 of `near`; None when it is none of them."""
        ticks = [t for t in shot if abs(t - near) <= 8]
        differing = self.differing(["test/%s/%d.png" % (walk, t) for t in ticks], True)
        shown = [t for t, n in zip(ticks, differing) if n == 0]
        return shown[0] if shown else None

    def start_walking(self, hz=60):
        """SPACE and RIGHT on the title, then the first game frame (it runs no tick)."""
        self.keys(("down", Keys.SPACE), ("up", Keys.SPACE), ("down", Keys.ARROW_RIGHT))
        self.wait_for(lambda: self.call("audioState") == "running", 10, "Web Audio did not start on the key press")
        self.refresh(1, hz)
        self.assertEqual(self.tick_shown(0), 0, "the first game frame is not the replay runner's")

    def save_canvas(self):
        self.driver.execute_script(HELPERS + "window.testSaved = testCanvas().slice();")

    def canvas_as_saved(self):
        return self.driver.execute_script(HELPERS + "return testDiffer(testCanvas(), testSaved, false, 0, 480);") == 0

    def drive_until(self, condition, what):
        """Animation frames at 60 Hz while the wall clock runs (Web Audio's clock paces the
        mixing) until `condition` holds."""
        end = time.monotonic() + 20
        while not condition():
            if time.monotonic() > end:
                self.fail(what)
            self.refresh(3)
            time.sleep(0.05)

    def test_sixty_ticks_a_second_at_60_and_144_hz(self):
        for hz in (60, 144):
            self.open_driven()
            self.start_walking(hz)
            self.refresh(4 * hz, hz)  # four seconds
            ticks = self.tick_shown(240)
            self.assertIsNotNone(ticks, "%d Hz: four seconds ran none of 232-248 ticks" % hz)
            self.assertLessEqual(abs(ticks - 240), 2, "%d Hz: %d ticks in four seconds" % (hz, ticks))
            self.keys(("up", Keys.ARROW_RIGHT))

    def music_made_once_walking(self):
        """On the title the MIDI library's files arrive but it takes no memory; the first game
        frame opens the sequencer, and the library is made then (no frame has to run)."""
        self.wait_for(lambda: self.call("midiFetched"), 20, "the MIDI music's files did not arrive")
        time.sleep(1)  # a library made as it arrives would have its memory by now
        self.assertEqual(self.call("memory")["midi"], 0, "the MIDI library took its memory on the title")
        self.start_walking()
        self.wait_for(lambda: self.call("midiArrived"), 20, "the MIDI library was not made once the game began")
        self.assertGreater(self.call("memory")["midi"], 0)

    def test_a_hidden_tab_comes_back_without_a_burst_and_the_music_goes_on(self):
        for query, pauses in (("", True), ("&autopause=0", False)):
            self.open_driven("?levels=test/ruler.dat" + query)
            self.music_made_once_walking()
            self.refresh(60)
            self.assertEqual(self.tick_shown(60), 60, query)
            self.assertGreater(self.call("midiFramesRendered"), 0, "no music before the tab was hidden")
            self.driver.execute_script("testHide(true); testAdvance(5000);")
            self.assertEqual(self.call("paused"), pauses, query)
            if pauses:
                self.wait_for(lambda: self.call("audioState") == "suspended", 5, "the sound went on while hidden")
            rendered = self.call("midiFramesRendered")
            self.driver.execute_script("testHide(false);")
            self.assertFalse(self.call("paused"), query)
            self.refresh(1)
            self.assertIn(self.tick_shown(61), (61, 62), "%s: the first frame back ran a burst" % query)
            self.drive_until(lambda: self.call("midiFramesRendered") > rendered and self.call("audioState") == "running",
                             "%s: the music did not go on after the tab came back" % query)
            self.keys(("up", Keys.ARROW_RIGHT))

    def test_the_first_space_plays_at_once_while_the_music_is_on_its_way(self):
        MIDI_GATE.clear()
        try:
            self.open_driven()
            self.start_walking()
            self.refresh(60)
            self.assertEqual(self.tick_shown(60), 60, "the game did not play on while the music was held back")
            self.assertFalse(self.call("midiArrived"))
            self.assertEqual(self.call("midiFramesRendered"), 0)
        finally:
            MIDI_GATE.set()
        self.wait_for(lambda: self.call("midiArrived"), 20, "the MIDI music did not arrive once let through")
        self.refresh(60)
        self.assertEqual(self.tick_shown(120), 120, "the music's arrival changed the game's pace")
        self.drive_until(lambda: self.call("midiPeak") > 0.01, "the music did not start once it arrived")
        self.keys(("up", Keys.ARROW_RIGHT))

    def test_a_pause_stops_the_game_and_its_sound_and_resumes_where_it_was(self):
        self.open_driven()
        self.music_made_once_walking()
        self.refresh(60)
        self.assertEqual(self.tick_shown(60), 60)
        self.assertGreater(self.call("midiFramesRendered"), 0, "no music before the pause")
        paused_box = lambda: self.driver.find_element(By.ID, "paused")
        self.assertFalse(paused_box().is_displayed())
        self.save_canvas()
        self.tap("p")
        self.assertTrue(paused_box().is_displayed(), "no \"Paused\" over the frame")
        self.assertIn("Paused", paused_box().text)
        self.wait_for(lambda: self.call("audioState") == "suspended", 5, "the sound went on in the pause")
        before = [self.call(hook) for hook in ("framesShown", "audioProduced", "midiFramesRendered")]
        self.refresh(300)  # five seconds
        time.sleep(0.3)
        self.assertEqual([self.call(hook) for hook in ("framesShown", "audioProduced", "midiFramesRendered")],
                         before, "frames, sound or music moved in the pause")
        self.assertTrue(self.canvas_as_saved(), "the frame changed in the pause")
        self.tap("p")
        self.assertFalse(paused_box().is_displayed())
        self.assertTrue(self.canvas_as_saved(), "the frame after the pause is not the one before it")
        self.refresh(1)
        self.assertEqual(self.tick_shown(61), 61, "the game did not go on one tick after the pause")
        self.drive_until(lambda: self.call("midiFramesRendered") > before[2], "the music did not go on")
        # Pause does what P does; a lost focus pauses until the focus comes back, but its
        # return ends no pause the player asked for.
        act = {"P": lambda: self.tap("p"), "Pause": lambda: self.tap(Keys.PAUSE),
               "blur": lambda: self.driver.execute_script("window.dispatchEvent(new Event('blur'))"),
               "focus": lambda: self.driver.execute_script("window.dispatchEvent(new Event('focus'))")}
        for steps in ([("Pause", True), ("Pause", False)], [("blur", True), ("focus", False)],
                      [("P", True), ("blur", True), ("focus", True), ("P", False)]):
            for action, paused in steps:
                act[action]()
                self.assertEqual((self.call("paused"), paused_box().is_displayed()), (paused, paused),
                                 "%s after %s" % (action, steps))
        self.keys(("up", Keys.ARROW_RIGHT))

    # ---- Demos ------------------------------------------------------------------------------

    def test_a_demo_recorded_in_the_browser_plays_as_recorded_on_the_desktop(self):
        self.open_driven("?levels=test/ruler.dat&record=1")
        self.assertEqual(self.driver.find_element(By.ID, "record").get_attribute("aria-pressed"), "true")
        self.start_walking()
        self.refresh(60)
        # A pause, a lost focus and a hidden tab while it records: time nobody saw, not counted.
        self.tap("p")
        self.assertTrue(self.call("paused"))
        self.refresh(120)
        self.tap("p")
        self.refresh(10)
        self.driver.execute_script("window.dispatchEvent(new Event('blur')); testAdvance(3000);")
        self.assertTrue(self.call("paused"))
        self.refresh(30)
        self.driver.execute_script("window.dispatchEvent(new Event('focus')); testHide(true); testAdvance(5000);")
        self.assertTrue(self.call("paused"))
        self.driver.execute_script("testHide(false);")
        self.assertFalse(self.call("paused"))
        self.refresh(10)
        self.keys(("down", Keys.ARROW_UP))
        self.refresh(20)
        self.keys(("up", Keys.ARROW_UP), ("down", Keys.SPACE))
        self.refresh(20, 144)  # a faster display for a while: a frame held for two or three refreshes
        self.keys(("up", Keys.SPACE), ("up", Keys.ARROW_RIGHT), ("down", Keys.ESCAPE))
        self.drive_until(lambda: self.driver.execute_script("return tubloDemos.recorded()") != "",
                         "no demo was offered when the game ended")
        self.keys(("up", Keys.ESCAPE))
        demo = self.driver.execute_script("return tubloDemos.recorded()")
        link = self.driver.find_element(By.CSS_SELECTOR, "#ended a")
        self.assertEqual((link.text, link.get_attribute("download")), ("Download the demo", "tublo.demo"))
        self.assertIn("# A Tublo demo, recorded on the web host", demo)
        # The browser's frame clock is the real hosts' 60 Hz step, on through the pauses: one
        # `ticks` line, the first frame's.
        self.assertIn("\nstep 50/3", demo)
        self.assertEqual(demo.count("\nticks "), 1, demo)
        path = os.path.join(self.work, "browser.demo")
        with open(path, "w") as f:
            f.write(demo)
        said = subprocess.run([REPLAY, "--dir", os.path.join(self.work, "ruler"), path], text=True, cwd=self.work,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        self.assertEqual(said.returncode, 0, said.stdout)
        self.assertRegex(said.stdout, r"played as recorded: \d+ frames, \d+ digests equal\n$")

    def test_a_desktop_demo_plays_in_the_browser_to_the_runners_last_frame(self):
        out = os.path.join(WEB, "test", "demo")
        os.makedirs(out, exist_ok=True)
        said = replay("frames 2\npress SPACE RIGHT\nframes 1\nrelease SPACE\nframes 50\npress UP\nframes 3\n"
                      "release UP\nstep 25\nframes 40\nwait 700\nstep 16\nframes 30\nrelease RIGHT\nframes 10\n"
                      "shot last.png\n", os.path.join(self.work, "ruler"), out, "--record", "walk.demo", "--every", "30")
        self.assertEqual(said, "")
        with open(os.path.join(out, "walk.demo")) as f:
            demo = f.read()
        for how in ("url", "drop"):
            if how == "url":
                self.open_driven("?levels=test/ruler.dat&demo=test/demo/walk.demo")
            else:
                self.open_driven()
                self.driver.execute_script("""
                    const data = new DataTransfer();
                    data.items.add(new File([arguments[0]], "walk.demo"));
                    window.dispatchEvent(new DragEvent("drop", { dataTransfer: data }));""", demo)
            self.drive_until(lambda: self.driver.execute_script("return tubloDemos.ended()") and
                             self.driver.find_element(By.ID, "ended").is_displayed(),
                             "%s: the demo did not play to its end" % how)
            self.assertEqual(self.differing(["test/demo/last.png"], False), [0],
                             "%s: the browser's last frame is not the runner's" % how)

    def test_tublo_wav_is_fetched_only_when_the_settings_ask_for_the_wav_music(self):
        for query, wanted in (("", False), ("?ini=test/wav.ini", True)):
            del Quiet.requested[:]
            self.open(query)
            self.assertEqual("/tublo.wav" in Quiet.requested, wanted, query)
            if wanted:
                self.tap(Keys.SPACE)
                self.wait_for(lambda: self.call("audioPeak") > 1000, 20, "no WAV music after SPACE")

    def test_title_frame_arrives_at_once_and_equals_the_golden(self):
        shutil.copy(os.path.join(GOLDEN, "title-32.png"), os.path.join(WEB, "test"))
        self.open()
        self.assertEqual(self.driver.title, "Tublo v0.1 BETA")
        self.assertLess(self.call("firstFrameMs"), 2000, "the first title frame came later than 2 s after load")
        self.assertEqual(self.differing(["test/title-32.png"], False), [0], "the title frame is not title-32.png")
        self.assertFalse(self.call("audioRunning"), "sound started before the player pressed a key")

    def test_walking_right_for_a_second_shows_the_replay_runners_frame(self):
        out = os.path.join(WEB, "test", "walk")
        os.makedirs(out, exist_ok=True)
        ticks = range(1, 131)
        replay("step 16\nframes 2\npress SPACE RIGHT\nframes 1\nrelease SPACE\n" +
               "".join("frames 1\nshot %d.png\n" % t for t in ticks), DATA, out)
        self.open()
        time.sleep(0.2)
        self.keys(("down", Keys.SPACE), ("up", Keys.SPACE), ("down", Keys.ARROW_RIGHT))
        time.sleep(1.0)
        differing = self.differing(["test/walk/%d.png" % t for t in ticks], True)
        self.keys(("up", Keys.ARROW_RIGHT))
        self.assertGreaterEqual(self.call("midiLoadMs"), 0, "FluidSynth for the web did not start")
        self.assertGreater(self.call("midiPeak"), 0.01, "FluidSynth rendered no music")
        # N stops the music (FluidSynth renders the release tail, then nothing); M plays it again.
        self.tap("n")
        stopped = self.settled("midiFramesRendered", 20, "the music went on after N")
        self.tap("m")
        self.wait_for(lambda: self.call("midiFramesRendered") > stopped, 20, "M did not start the music again")
        self.assertIn(0, differing, "no frame of the replay runner within ticks 1-130 equals the browser's; "
                      "fewest differing pixels %d" % min(differing))

    def shot_is_heard_as_pushed(self, player, also=""):
        """On the strip (sound effects only) with the player's output tapped, and `also` run
        before the page: walks past the pistol and fires it. Nothing is pushed or heard
        before the shot; after it the `player` ("worklet" or "script") plays it to the
        speakers at the level it was pushed: its loudest sample heard is the loudest pushed
        (16-bit full scale is 1.0), within 2 %."""
        script = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": also})
        try:
            self.open("?levels=test/strip.dat&ini=test/quiet.ini&audiotap=1")
        finally:
            self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", script)
        time.sleep(0.2)
        self.keys(("down", Keys.SPACE), ("up", Keys.SPACE), ("down", Keys.ARROW_RIGHT))
        # Past the pistol: the replay fires after 70 ticks. Each frame the page shows runs at
        # least one tick, so 80 frames are enough however slowly the browser draws.
        walking_from = self.call("framesShown")
        self.wait_for(lambda: self.call("framesShown") >= walking_from + 80, 60, "the walk to the pistol stalled")
        self.assertTrue(self.call("audioRunning"), "Web Audio did not start on the key press")
        self.assertEqual(self.call("audioPlayer"), player)
        self.assertEqual(self.call("audioPeak"), 0, "walking on the quiet strip made a sound")
        self.assertEqual(self.call("heardPeak"), 0, "the player played a sound on the quiet strip")
        self.tap(Keys.SPACE)
        self.wait_for(lambda: self.call("audioPeak") > 1000, 20, "no shot was pushed after SPACE with the pistol")
        pushed = self.settled("audioPeak", 10, "the strip went on making sounds after the shot")
        # The player is a tenth of a second behind the push.
        heard = lambda: self.call("heardPeak") * 32768
        self.wait_for(lambda: heard() >= 0.98 * pushed, 5,
                      lambda: "%s: the loudest sample heard is %.0f, pushed %d" % (player, heard(), pushed))
        self.assertLessEqual(heard(), 1.02 * pushed, "%s: the shot is heard louder than pushed" % player)

    def test_the_script_processor_plays_the_shot_as_pushed_where_there_is_no_audio_worklet(self):
        self.shot_is_heard_as_pushed("script", "delete window.AudioWorkletNode;")

    def test_strip_shot_is_heard_closing_message_matches_and_esc_ends(self):
        out = os.path.join(WEB, "test", "strip")
        os.makedirs(out, exist_ok=True)
        replay("step 16\nframes 2\npress SPACE RIGHT\nframes 1\nrelease SPACE\nframes 70\npress SPACE\n"
               "frames 1\nrelease SPACE\nframes 900\nrelease RIGHT\nframes 5\nshot closing.png\n",
               self.strip, out)

        self.shot_is_heard_as_pushed("worklet")

        # The message's two lines first, then, RIGHT let go as in the replay, the whole frame.
        # The strip takes about 780 ticks: 13 s at 60 frames a second, but the game drops what
        # is left of a tick at each frame, so a browser starved of frames walks slower.
        try:
            self.wait_for(lambda: self.differing(["test/strip/closing.png"], True, (208, 256)) == [0], 90,
                          "the closing message never appeared")
        except AssertionError:
            print("frames shown %d; pixels off the closing frame: %s in its message, %s in all" %
                  (self.call("framesShown"), self.differing(["test/strip/closing.png"], True, (208, 256)),
                   self.differing(["test/strip/closing.png"], True)), file=sys.stderr)
            raise
        self.keys(("up", Keys.ARROW_RIGHT))
        self.wait_for(lambda: self.differing(["test/strip/closing.png"], True) == [0], 5,
                      "the closing frame is not the replay runner's")
        self.keys(("down", Keys.ESCAPE))
        self.wait_for(lambda: self.driver.find_element(By.ID, "ended").is_displayed(), 5,
                      "ESC did not end the game")
        self.keys(("up", Keys.ESCAPE))
        self.assertIn("Tublo has ended", self.driver.find_element(By.TAG_NAME, "body").text)
        self.assertFalse(self.driver.find_element(By.ID, "canvas").is_displayed(), "the last frame stays up")

    def test_a_message_box_waits_for_ok_or_enter_then_the_game_ends(self):
        answers = {
            "Enter": lambda: self.keys(("down", Keys.ENTER), ("up", Keys.ENTER)),
            "OK": lambda: self.driver.find_element(By.ID, "box-ok").click(),
        }
        for answer, give in answers.items():
            self.driver.get("http://127.0.0.1:%d/tublo.html?levels=test/nolevels.dat" % self.port)
            box = lambda: self.driver.find_element(By.ID, "box")
            self.wait_for(lambda: box().is_displayed(), 10, "no message box for a levels file without levels")
            self.assertEqual(self.driver.find_element(By.ID, "box-caption").text, "Debug Message")
            self.assertEqual(self.driver.find_element(By.ID, "box-text").text, "Unable to Load the Level")
            time.sleep(0.3)
            self.assertTrue(box().is_displayed(), "the box went without an answer")
            self.assertFalse(self.driver.find_element(By.ID, "ended").is_displayed())
            give()
            self.wait_for(lambda: self.driver.find_element(By.ID, "ended").is_displayed(), 5,
                          "the game did not end after %s closed the box" % answer)
            self.assertFalse(box().is_displayed(), answer)

    # ---- The page as players keep it ---------------------------------------------------------

    def phone(self, width, height):
        """A phone's viewport of width x height CSS pixels with a touch screen."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 2, "mobile": True})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def touch(self, kind, *points):
        """touchStart / touchMove / touchEnd with the fingers now on the screen at `points`."""
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)]})

    def layout(self):
        return self.driver.execute_script(LAYOUT)

    def middle(self, box):
        return ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2)

    def failure(self):
        """The page's failure message once it is shown."""
        failed = lambda: self.driver.find_element(By.ID, "failed")
        self.wait_for(lambda: failed().is_displayed(), 10, "no failure message in the page")
        self.assertFalse(self.driver.find_element(By.ID, "loading").is_displayed(), "the loading bar stays up")
        return failed().text

    def test_the_touch_pad_starts_a_game_walks_and_jumps_as_the_keys_do_in_both_orientations(self):
        # Watches whether the page cancelled each touch (no scroll, zoom or selection then).
        watch = """window.testTouches = [];
                   for (const t of ["touchstart", "touchmove"])
                     window.addEventListener(t, (e) => testTouches.push(e.defaultPrevented), { passive: true });"""
        for width, height in ((740, 360), (360, 740)):
            self.phone(width, height)
            self.open_driven()
            self.driver.execute_script(watch)
            layout = self.layout()
            self.assertTrue(layout["keys"], "%dx%d: no touch pad on a touch screen" % (width, height))
            self.assertFalse(self.call("audioRunning"))
            # A tap on the picture is SPACE: the game starts, and so does the sound.
            self.touch("touchStart", self.middle(layout["canvas"]))
            self.touch("touchEnd")
            self.wait_for(lambda: self.call("audioState") == "running", 10, "the first touch did not start the sound")
            # Right and jump held together, as the replay runner's RIGHT and UP.
            right, jump = self.middle(layout["keys"]["right"]), self.middle(layout["keys"]["jump"])
            self.touch("touchStart", right)
            self.touch("touchStart", right, jump)
            self.refresh(1)
            self.assertEqual(self.tick_shown(0, "jump", JUMP_TICKS), 0, "%dx%d: the first game frame" % (width, height))
            self.refresh(12)
            self.assertEqual(self.tick_shown(12, "jump", JUMP_TICKS), 12, "%dx%d: walking and jumping" % (width, height))
            # A finger moved on its key and another hand's swipe beside the picture (where a
            # page would scroll) change nothing held.
            self.touch("touchMove", (right[0] + 3, right[1] + 2), jump)
            picture = layout["canvas"]
            spare = (picture[0] / 2, height / 2) if width > height else (width / 2, picture[1] * 0.75)
            self.touch("touchMove", right, jump, spare)
            self.touch("touchMove", right, jump, (spare[0] + 5, spare[1] - 40))
            self.touch("touchMove", right, jump)
            self.refresh(28)
            self.assertEqual(self.tick_shown(40, "jump", JUMP_TICKS), 40, "%dx%d: the walk and jump went on" % (width, height))
            self.touch("touchEnd")
            touches = self.driver.execute_script("return testTouches")
            self.assertTrue(touches and all(touches), "%dx%d: touches the page let through: %s" % (width, height, touches))
            self.assertEqual(self.driver.execute_script(
                "return [scrollX, scrollY, visualViewport.scale, getSelection().toString()]"), [0, 0, 1, ""],
                "%dx%d: the page scrolled, zoomed or selected" % (width, height))

    def test_a_gamepad_plays_as_the_keys_do_start_pauses_and_back_with_start_quits(self):
        self.open_driven(also=STUB_GAMEPAD)
        # X starts the game (SPACE) with the stick to the right and A (jump) held.
        self.driver.execute_script("testPadSet(arguments[0], 0.9); testPlugPad();", [PAD_X, PAD_A])
        self.refresh(1)
        self.assertEqual(self.tick_shown(0, "jump", JUMP_TICKS), 0, "the first game frame")
        self.driver.execute_script("testPadSet(arguments[0], 0.9)", [PAD_A])
        self.refresh(12)
        self.assertEqual(self.tick_shown(12, "jump", JUMP_TICKS), 12, "walking and jumping with the pad")
        # Start alone pauses, and again plays on; no frame is made in the pause.
        for paused in (True, False):
            self.driver.execute_script("testPadSet(arguments[0], 0.9)", [PAD_A, PAD_START])
            self.refresh(1)
            self.driver.execute_script("testPadSet(arguments[0], 0.9)", [PAD_A])
            self.refresh(1)
            self.assertEqual(self.call("paused"), paused, "Start did not %s" % ("pause" if paused else "play on"))
        self.assertEqual(self.tick_shown(13, "jump", JUMP_TICKS), 13)
        # Start, then Back with it: ESC, and no pause.
        self.driver.execute_script("testPadSet(arguments[0], 0)", [PAD_START])
        self.refresh(1)
        self.driver.execute_script("testPadSet(arguments[0], 0)", [PAD_BACK, PAD_START])
        self.refresh(2)
        self.driver.execute_script("testPadSet([], 0)")
        self.refresh(2)
        self.wait_for(lambda: self.driver.find_element(By.ID, "ended").is_displayed(), 5, "Back and Start did not quit")
        self.assertFalse(self.call("paused"), "Back and Start paused")

    def test_the_loading_bar_counts_the_bytes_and_every_failure_is_said_in_the_page(self):
        DATA_GATE.clear()
        try:
            self.driver.get("http://127.0.0.1:%d/tublo.html" % self.port)
            total = (os.path.getsize(os.path.join(WEB, "tublo.wasm")) + os.path.getsize(os.path.join(WEB, "tublo.data")))
            wasm = os.path.getsize(os.path.join(WEB, "tublo.wasm"))
            text = lambda: self.driver.find_element(By.ID, "loading-text").text
            want = "Loading… %d of %d KB" % (round(wasm / 1024), round(total / 1024))
            self.wait_for(lambda: text() == want, 10, "the bar does not show tublo.wasm in: %r" % text())
            width = self.driver.execute_script(
                "return document.getElementById('loading-done').offsetWidth / document.getElementById('loading-bar').clientWidth")
            self.assertAlmostEqual(width, wasm / total, delta=0.02)
            self.assertEqual(self.call("framesShown"), 0)
        finally:
            DATA_GATE.set()
        self.wait_for(lambda: self.call("framesShown") > 0, 10, "no title once tublo.data came")
        self.assertFalse(self.driver.find_element(By.ID, "loading").is_displayed(), "the bar stays over the title")

        for path, answer, query, said in (
                ("/tublo.data", 404, "", "tublo.data could not be loaded (HTTP 404)."),
                ("/tublo.wasm", 404, "", "tublo.wasm could not be loaded (HTTP 404)."),
                ("/tublo.wasm", b"\0asm but not really", "", "tublo.wasm could not be compiled or started"),
                ("/tublo.js", 404, "", "tublo.js could not be loaded."),
                ("/test/ruler.dat", 404, "?levels=test/ruler.dat", "test/ruler.dat could not be loaded (HTTP 404).")):
            self.setUp()
            Quiet.blocked = {path: answer}
            self.driver.get("http://127.0.0.1:%d/tublo.html%s" % (self.port, query))
            message = self.failure()
            self.assertIn(said, message, path)
            self.assertIn("Reload the page to try again.", message, path)
        Quiet.blocked = {}
        self.driver.get("file://" + os.path.join(WEB, "tublo.html"))
        message = self.failure()
        self.assertIn("scripts/build-web.sh serve", message)
        self.assertIn("http://localhost:8000/tublo.html", message)

    def test_the_page_takes_the_games_keys_alone_and_they_scroll_nothing(self):
        self.open()
        self.driver.execute_script("""window.testKeys = [];
            window.addEventListener("keydown", (e) => testKeys.push(e.code + " " + e.defaultPrevented));""")
        C, A, M, S = Keys.CONTROL, Keys.ALT, Keys.META, Keys.SHIFT
        browsers = [(C, "l"), (C, "f"), (C, "d"), (C, "0"), (C, "p"), (C, Keys.SPACE), (M, "l"), (A, "d"),
                    (None, Keys.TAB), (S, Keys.TAB), (None, Keys.BACKSPACE), (None, Keys.F1), (None, Keys.ARROW_DOWN)]
        for modifier, key in browsers:
            chain = ActionChains(self.driver)
            if modifier:
                chain = chain.key_down(modifier)
            chain = chain.key_down(key).key_up(key)
            if modifier:
                chain = chain.key_up(modifier)
            chain.perform()
        self.assertEqual(self.differing(["test/title-32.png"], False), [0], "a browser's key started the game")
        for key in (Keys.SPACE, Keys.ARROW_UP, Keys.ARROW_LEFT, Keys.ARROW_RIGHT, "1", "r", "m", "n", "p", "p"):
            self.tap(key)
        for _ in range(2):
            self.keys(("down", Keys.ALT), ("down", Keys.RETURN), ("up", Keys.RETURN), ("up", Keys.ALT))
        seen = [k for k in self.driver.execute_script("return testKeys") if not re.match(r"(Control|Alt|Meta|Shift)", k)]
        self.assertEqual(seen, ["KeyL false", "KeyF false", "KeyD false", "Digit0 false", "KeyP false", "Space false",
                                "KeyL false", "KeyD false", "Tab false", "Tab false", "Backspace false", "F1 false",
                                "ArrowDown false",
                                "Space true", "ArrowUp true", "ArrowLeft true", "ArrowRight true", "Digit1 true",
                                "KeyR true", "KeyM true", "KeyN true", "KeyP true", "KeyP true",
                                "Enter true", "Enter true"])
        self.assertEqual(self.driver.execute_script("return [scrollX, scrollY]"), [0, 0], "the keys scrolled the page")
        self.assertFalse(self.call("paused"))

    def test_the_full_screen_button_and_the_pad_never_cover_the_picture(self):
        for width, height, touch in ((320, 240, False), (900, 700, False), (1000, 657, False),
                                     (720, 360, True), (360, 720, True), (844, 390, True), (390, 844, True)):
            where = "%dx%d" % (width, height)
            if touch:
                self.phone(width, height)
            else:
                self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
            self.open()
            layout = self.layout()
            picture, button = layout["canvas"], layout["button"]
            if (width, height) == (1000, 657) or touch:
                self.assertIsNotNone(button, "%s: no full-screen button though there is room beside the picture" % where)
            if (width, height) == (1000, 657):
                self.assertIsNotNone(layout["record"], "%s: no record switch though there is room" % where)
            boxes = dict(layout["keys"])
            for name in ("button", "record"):
                if layout[name]:
                    boxes["fullscreen" if name == "button" else name] = layout[name]
            self.assertEqual(bool(layout["keys"]), touch, where)
            for name, box in boxes.items():
                self.assertFalse(overlap(box, picture), "%s: %s %s covers the picture %s" % (where, name, box, picture))
                self.assertTrue(box[0] >= 0 and box[1] >= 0 and box[2] <= width and box[3] <= height,
                                "%s: %s %s is off the page" % (where, name, box))
                for other, second in boxes.items():
                    self.assertFalse(name < other and overlap(box, second), "%s: %s on %s" % (where, name, other))
            if touch:
                self.assertGreaterEqual(min(b[2] - b[0] for b in layout["keys"].values()), 26, where)

    def test_a_second_visit_with_the_server_gone_starts_and_plays_with_its_music(self):
        with open(os.path.join(WEB, "sw.js")) as f:
            version = re.search(r'kVersion = "([0-9a-f]{16})"', f.read()).group(1)
        self.open()
        kept = """const [files, done] = arguments;
            (async () => {
              const names = await caches.keys();
              const cache = names.length ? await caches.open(names[0]) : null;
              const has = cache ? await Promise.all(files.map((f) => cache.match(f).then((r) => !!r))) : [];
              return [!!navigator.serviceWorker.controller, names, has];
            })().then(done);"""
        files = ["tublo.html", "tublo.wasm", "tublo.data", "midi/TimGM6mb.sf2", "midi/libfluidsynth.js",
                 "midi/js-synthesizer.min.js"]
        want = [True, ["tublo-" + version], [True] * len(files)]
        self.wait_for(lambda: self.driver.execute_async_script(kept, files) == want, 30,
                      lambda: "the first visit kept no whole offline copy: %s" % self.driver.execute_async_script(kept, files))
        # Installable, with the game's icon as the favicon and the manifest's icons.
        self.assertEqual(self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"], [])
        icons = self.driver.execute_async_script("""const done = arguments[0];
            (async () => {
              const manifest = await (await fetch(document.querySelector("link[rel=manifest]").href)).json();
              const links = [...document.querySelectorAll("link[rel=icon]")].map((l) => [l.href, l.sizes.value]);
              const all = links.concat(manifest.icons.map((i) => [new URL(i.src, location).href, i.sizes]));
              const size = (url) => new Promise((resolve) => {
                const image = new Image();
                image.onload = () => resolve(image.naturalWidth + "x" + image.naturalHeight);
                image.onerror = () => resolve("none");
                image.src = url;
              });
              return [manifest.display, manifest.orientation,
                      await Promise.all(all.map(async ([url, sizes]) => [sizes, await size(url)]))];
            })().then(done);""")
        self.assertEqual(icons[:2], ["fullscreen", "landscape"])
        self.assertEqual(len(icons[2]), 6)
        for declared, real in icons[2]:
            self.assertEqual(declared, real, "an icon is not the size it says")
        Quiet.offline = True
        self.open_driven("")
        self.assertEqual(self.differing(["test/title-32.png"], False), [0], "no title without the server")
        self.keys(("down", Keys.SPACE), ("up", Keys.SPACE), ("down", Keys.ARROW_RIGHT))
        self.refresh(1)
        self.assertEqual(self.tick_shown(0, "walk0", WALK_TICKS), 0)
        self.refresh(30)
        self.assertEqual(self.tick_shown(30, "walk0", WALK_TICKS), 30, "the game does not play without the server")
        self.drive_until(lambda: self.call("midiPeak") > 0.01, "no music without the server")
        self.keys(("up", Keys.ARROW_RIGHT))
        # A new build's version, the server back: its copy replaces the old one.
        Quiet.offline, Quiet.sw_version = False, "0123456789abcdef"
        self.open()
        # The browser looks for a new sw.js after the page is up: a running game can hold
        # that back for a minute in headless Chromium, a paused one does not.
        self.tap("p")
        self.wait_for(lambda: self.driver.execute_async_script(kept, files)[1] == ["tublo-0123456789abcdef"], 30,
                      lambda: "a new build's copy did not replace the old: %s" % self.driver.execute_async_script(kept, files))


if __name__ == "__main__":
    if WEB is None:
        sys.exit("usage: browser_test.py WEB_DIR TUBLO_REPLAY GOLDEN_DIR DATA_DIR")
    unittest.main(argv=sys.argv[:1], verbosity=2)
