#!/usr/bin/python3
# The browser build played in headless Chromium: its canvas is compared pixel for pixel
# with the title golden and with the replay runner's frames (walking right, the closing
# message of a one-level strip), a shot must be heard in what the mixer produced, and ESC
# must end the game with the page saying so. Needs build-web/ built and tublo-replay.
# Usage: browser_test.py WEB_DIR TUBLO_REPLAY GOLDEN_DIR DATA_DIR
import http.server
import os
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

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


def replay(script, folder, out):
    """Runs tublo-replay on `script` with the game in `folder`; shots are written in `out`."""
    result = subprocess.run([REPLAY, "--dir", folder, "-"], input=script, text=True, cwd=out,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    assert result.returncode == 0, result.stdout


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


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
        # The same strip for the replay runner, with the shipped sounds beside it.
        cls.strip = os.path.join(cls.work, "strip")
        os.makedirs(cls.strip)
        for name in os.listdir(DATA):
            if name not in ("levels.dat", "tublo.ini") and os.path.isfile(os.path.join(DATA, name)):
                shutil.copy(os.path.join(DATA, name), cls.strip)
        shutil.copy(os.path.join(WEB, "test", "strip.dat"), os.path.join(cls.strip, "levels.dat"))
        shutil.copy(os.path.join(WEB, "test", "quiet.ini"), os.path.join(cls.strip, "tublo.ini"))

        handler = lambda *a, **k: Quiet(*a, directory=WEB, **k)
        cls.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        cls.port = cls.server.server_address[1]
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

        options = webdriver.ChromeOptions()
        for arg in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--user-data-dir=" + os.path.join(cls.work, "profile")]:
            options.add_argument(arg)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        cls.driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.work, ignore_errors=True)

    def open(self, query=""):
        self.driver.get("http://127.0.0.1:%d/tublo.html%s" % (self.port, query))
        try:
            self.wait_for(lambda: self.call("framesShown") > 0, 10, "no frame reached the canvas")
        except AssertionError:
            for line in self.driver.get_log("browser"):
                print(line["message"], file=sys.stderr)
            raise

    def call(self, hook):
        return self.driver.execute_script("return window.tubloTest ? tubloTest.%s() : 0" % hook)

    def wait_for(self, condition, seconds, what):
        end = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > end:
                self.fail(what)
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

    def test_strip_shot_is_heard_closing_message_matches_and_esc_ends(self):
        out = os.path.join(WEB, "test", "strip")
        os.makedirs(out, exist_ok=True)
        replay("step 16\nframes 2\npress SPACE RIGHT\nframes 1\nrelease SPACE\nframes 70\npress SPACE\n"
               "frames 1\nrelease SPACE\nframes 900\nrelease RIGHT\nframes 5\nshot closing.png\n",
               self.strip, out)

        self.open("?levels=test/strip.dat&ini=test/quiet.ini")
        time.sleep(0.2)
        self.keys(("down", Keys.SPACE), ("up", Keys.SPACE), ("down", Keys.ARROW_RIGHT))
        # Past the pistol: the replay fires after 70 ticks. Each frame the page shows runs at
        # least one tick, so 80 frames are enough however slowly the browser draws.
        walking_from = self.call("framesShown")
        self.wait_for(lambda: self.call("framesShown") >= walking_from + 80, 60, "the walk to the pistol stalled")
        self.assertTrue(self.call("audioRunning"), "Web Audio did not start on the key press")
        self.assertEqual(self.call("audioPeak"), 0, "walking on the quiet strip made a sound")
        self.tap(Keys.SPACE)
        self.wait_for(lambda: self.call("audioPeak") > 1000, 20, "no shot was heard after SPACE with the pistol")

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


if __name__ == "__main__":
    if WEB is None:
        sys.exit("usage: browser_test.py WEB_DIR TUBLO_REPLAY GOLDEN_DIR DATA_DIR")
    unittest.main(argv=sys.argv[:1], verbosity=2)
