#!/usr/bin/python3
# The level editor (build-web/editor.html) in headless Chromium, through its own controls: a
# small layout painted with clicks on the palette and the grid saves as exactly the expected
# levels.dat, undo gives back the bytes before, the checks shown are tublo-level's own lines
# for the saved file, the work is still there after a reload, the shipped levels.dat opens
# and saves byte for byte, and Play shows, from the level shown, the replay runner's first
# frame of that file at that level, and ESC comes back.
# Usage: editor_test.py WEB_DIR TUBLO_REPLAY TUBLO_LEVEL DATA_DIR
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

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import headless_chrome  # noqa: E402  (from tests/support)

WEB, REPLAY, LEVEL_TOOL, DATA = [os.path.abspath(a) for a in sys.argv[1:5]] if len(sys.argv) >= 5 else [None] * 4

# The frame's canvas against a PNG served beside the page: the count of differing pixels.
COMPARE = """
const [url, done] = arguments;
(async () => {
  const blob = await (await fetch(url)).blob();
  const bitmap = await createImageBitmap(blob, { colorSpaceConversion: "none", premultiplyAlpha: "none" });
  const c = new OffscreenCanvas(640, 480).getContext("2d");
  c.drawImage(bitmap, 0, 0);
  const want = c.getImageData(0, 0, 640, 480).data;
  const got = document.getElementById("canvas").getContext("2d").getImageData(0, 0, 640, 480).data;
  let n = 0;
  for (let i = 0; i < want.length; i += 4)
    if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) ++n;
  done(n);
})();
"""


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def new_file(width):
    """What tublo-level new writes for a level `width` wide."""
    with tempfile.TemporaryDirectory() as d:
        subprocess.run([LEVEL_TOOL, "new", "--width", str(width), "-o", os.path.join(d, "new.dat")], check=True)
        with open(os.path.join(d, "new.dat"), "rb") as f:
            return f.read()


def put(text, level_line, block_row, column, code):
    """`text` with the code at `column` of row `block_row` (0-44) of the level whose header is
    on line `level_line` (from 1) changed to `code`."""
    lines = text.split(b"\n")
    i = level_line + block_row
    lines[i] = lines[i][:column] + code + lines[i][column + 1:]
    return b"\n".join(lines)


class EditorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="tublo-editor-test-")
        cls.downloads = os.path.join(cls.work, "downloads")
        os.makedirs(cls.downloads)
        shutil.rmtree(os.path.join(WEB, "test-editor"), ignore_errors=True)
        os.makedirs(os.path.join(WEB, "test-editor"))
        handler = lambda *a, **k: Quiet(*a, directory=WEB, **k)
        cls.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        cls.port = cls.server.server_address[1]
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.driver = headless_chrome.start(os.path.join(cls.work, "profile"), ["--window-size=1400,1000"])
        cls.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                   {"behavior": "allow", "downloadPath": cls.downloads})

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.work, ignore_errors=True)

    # ---- The page --------------------------------------------------------------------------------
    def wait_for(self, condition, seconds, what):
        end = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > end:
                for line in self.driver.get_log("browser"):
                    print(line["message"], file=sys.stderr)
                self.fail(what)
            time.sleep(0.05)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def open_editor(self, fresh=True):
        self.driver.get("http://127.0.0.1:%d/editor.html" % self.port)
        if fresh:
            self.js("localStorage.clear()")
            self.driver.refresh()
        self.wait_for(lambda: self.js("return document.body.dataset.ready") == "yes", 30, "the editor did not start")
        self.checked()

    def checked(self):
        """Waits for the checks of the file as it is now, the playing ones included."""
        self.wait_for(lambda: self.js("return document.getElementById('checks').dataset.state") == "played", 120,
                      "the checks did not finish")

    def click(self, element_id):
        self.driver.find_element(By.ID, element_id).click()

    def click_cell(self, row, column):
        """A click of the mouse on that cell of the grid, where the page shows it."""
        box = self.js("const r = document.getElementById('grid').getBoundingClientRect();"
                      "return [r.left, r.top, r.width / document.getElementById('grid').width];")
        x, y = box[0] + (column + 0.5) * 32 * box[2], box[1] + (row + 0.5) * 32 * box[2]
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(int(x), int(y))
        actions.pointer_action.click()
        actions.perform()

    def type_into(self, element_id, text):
        field = self.driver.find_element(By.ID, element_id)
        field.clear()
        field.send_keys(text, Keys.ENTER)

    def new_file(self, width):
        self.type_into("new-width", str(width))
        self.click("file-new")
        self.wait_for(lambda: self.driver.find_element(By.ID, "level-width").get_attribute("value") == str(width), 10,
                      "no new file of width %d" % width)
        self.checked()

    def save(self):
        """Saves through the page's Save button; the downloaded bytes."""
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        self.click("file-save")
        path = os.path.join(self.downloads, "levels.dat")
        self.wait_for(lambda: os.path.exists(path) and not [n for n in os.listdir(self.downloads)
                                                            if n.endswith(".crdownload")], 10, "nothing was saved")
        with open(path, "rb") as f:
            return f.read()

    def shown_checks(self):
        return [li.text for li in self.driver.find_elements(By.CSS_SELECTOR, "#problems li")]

    def tool_checks(self, data):
        folder = tempfile.mkdtemp(dir=self.work)
        with open(os.path.join(folder, "levels.dat"), "wb") as f:
            f.write(data)
        result = subprocess.run([LEVEL_TOOL, "check", "levels.dat"], cwd=folder, stdout=subprocess.PIPE, text=True)
        return result.stdout.splitlines()

    # ---- Tests -----------------------------------------------------------------------------------
    def test_a_painted_layout_saves_as_the_expected_bytes_and_undo_gives_back_the_last(self):
        self.open_editor()
        self.new_file(21)
        want = new_file(21)
        header = want.split(b"\n").index(b"!0 A new level") + 1
        self.click("pal-tiles-b")
        self.click_cell(12, 10)
        want = put(want, header, 12, 10, b"b")
        self.click("pal-monsters-1")
        self.click_cell(12, 15)
        want = put(want, header, 15 + 12, 15, b"1")
        self.click("pal-pickups-1")
        self.click_cell(10, 5)
        want = put(want, header, 30 + 10, 5, b"1")
        self.click("pal-tiles-5")
        self.click("tool-fill")
        self.click_cell(2, 7)
        for c in range(21):
            want = put(want, header, 2, c, b"5")
        self.click("tool-erase")
        self.click_cell(2, 3)
        want = put(want, header, 2, 3, b"0")
        self.checked()
        self.assertEqual(want, self.save())
        self.assertEqual([], self.shown_checks())

        self.type_into("level-title", "Test Strip!")  # a '!' cannot be in a title
        titled = want.replace(b"!0 A new level\n", b"!0 Test Strip\n")
        self.checked()
        self.assertEqual(titled, self.save())
        self.click("undo")
        self.checked()
        self.assertEqual(want, self.save())
        self.click("undo")
        self.checked()
        self.assertEqual(put(want, header, 2, 3, b"5"), self.save())
        self.click("redo")
        self.click("redo")
        self.checked()
        self.assertEqual(titled, self.save())

        # Kept by the browser between visits.
        self.open_editor(fresh=False)
        self.assertEqual(titled, self.save())

    def test_the_shipped_levels_open_and_save_as_they_are(self):
        self.open_editor()
        picker = self.driver.find_element(By.ID, "file-input")
        self.js("arguments[0].hidden = false", picker)  # what the Open button's file picker fills
        picker.send_keys(os.path.join(DATA, "levels.dat"))
        self.wait_for(lambda: len(self.driver.find_elements(By.CSS_SELECTOR, "#level-list option")) == 3, 10,
                      "the shipped levels did not open")
        self.assertIn("Palm Beach", self.driver.find_elements(By.CSS_SELECTOR, "#level-list option")[0].text)
        self.checked()
        self.assertEqual([], self.shown_checks())
        with open(os.path.join(DATA, "levels.dat"), "rb") as f:
            self.assertEqual(f.read(), self.save())

    def test_the_checks_shown_are_tublo_levels_own(self):
        self.open_editor()
        self.new_file(24)
        self.click("pal-pickups-3")
        self.click_cell(14, 6)  # in the stone
        self.click("pal-monsters-2")
        self.click("tool-fill")
        self.click_cell(13, 0)  # a row of monsters in the ground
        self.click("pal-tiles-b")
        self.click("tool-paint")
        for row in (9, 10, 11, 12):
            self.click_cell(row, 12)  # a wall no jump gets over
        self.checked()
        shown = self.shown_checks()
        self.assertEqual(self.tool_checks(self.save()), shown)
        self.assertEqual(26, len(shown))  # 24 monsters, the pickup, no way to the end
        self.assertIn("no way to the right end", shown[0])

    def test_play_starts_the_game_at_the_level_shown_and_esc_comes_back(self):
        self.open_editor()
        self.new_file(30)
        self.click("level-add")
        self.wait_for(lambda: len(self.driver.find_elements(By.CSS_SELECTOR, "#level-list option")) == 2, 10,
                      "no second level")
        self.click("pal-tiles-b")
        for column in (4, 5, 6):
            self.click_cell(11, column)  # level 1 shows a stone block on the title screen
        self.type_into("level-title", "Second")
        self.checked()
        saved = self.save()

        folder = os.path.join(self.work, "game")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name in os.listdir(DATA):
            if os.path.isfile(os.path.join(DATA, name)):
                shutil.copy(os.path.join(DATA, name), folder)
        with open(os.path.join(folder, "levels.dat"), "wb") as f:
            f.write(saved)
        shot = os.path.join(WEB, "test-editor", "play.png")
        result = subprocess.run([REPLAY, "--dir", folder, "--level", "1", "-"], input="frames 1\nshot %s\n" % shot,
                                text=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        self.assertEqual(0, result.returncode, result.stdout)

        self.click("play")
        frame = self.driver.find_element(By.ID, "play-frame")
        self.wait_for(lambda: frame.is_displayed(), 10, "Play showed no game")
        self.driver.switch_to.frame(frame)
        try:
            self.wait_for(lambda: self.js("return window.tubloTest ? tubloTest.framesShown() : 0") > 0, 30,
                          "the game showed no frame")
            self.assertEqual(0, self.driver.execute_async_script(COMPARE, "test-editor/play.png"),
                             "the game's first frame is not the replay runner's at level 1")
            # SPACE plays the level (the title screen reads nothing else), ESC ends the game.
            ActionChains(self.driver).key_down(Keys.SPACE).pause(0.1).key_up(Keys.SPACE).pause(0.3) \
                .key_down(Keys.ESCAPE).pause(0.1).key_up(Keys.ESCAPE).perform()
        finally:
            self.driver.switch_to.default_content()
        self.wait_for(lambda: not self.driver.find_element(By.ID, "play-box").is_displayed(), 10,
                      "ESC did not bring the editor back")
        self.assertTrue(self.driver.find_element(By.ID, "grid").is_displayed())
        self.assertEqual(saved, self.save())


if __name__ == "__main__":
    if WEB is None:
        sys.exit("usage: editor_test.py WEB_DIR TUBLO_REPLAY TUBLO_LEVEL DATA_DIR")
    unittest.main(argv=sys.argv[:1], verbosity=2)
