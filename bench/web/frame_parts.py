#!/usr/bin/python3
# Where a frame's main-thread time goes in headless Chromium, at 32 and 8 bits: the shipped
# game walking right on its first level with the MIDI music playing, in interleaved rounds.
# Prints each part the page measures (window.tubloTest.frameParts: rewind, game, convert,
# put, mixer, unwind) and their sum per frame as min/median/max over every frame of every
# round, the renderer's whole main-thread time per frame (CDP Performance.getMetrics'
# TaskDuration over the frames shown) per round, and the linear memory of the game and of
# the MIDI library. Needs build-web/ built (bench/web/run.sh builds it).
# Usage: frame_parts.py WEB_DIR [--rounds N] [--seconds S] [--depths 32,8] [--set KEY=VALUE ...]
# (--set changes a line of the shipped tublo.ini, e.g. --set midimusic=false.)
import argparse
import http.server
import os
import shutil
import socketserver
import statistics
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys


class Quiet(http.server.SimpleHTTPRequestHandler):
    """build-web/ with nothing cached, cross-origin isolated: performance.now() then has
    microseconds, not the tenth of a millisecond it is coarsened to otherwise."""
    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def log_message(self, *args):
        pass


def spread(values):
    return "%7.3f %7.3f %7.3f" % (min(values), statistics.median(values), max(values))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("web")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--depths", default="32,8")
    parser.add_argument("--set", action="append", default=[])
    args = parser.parse_args()
    web = os.path.abspath(args.web)
    depths = [int(d) for d in args.depths.split(",")]

    # The shipped settings at each depth.
    os.makedirs(os.path.join(web, "bench"), exist_ok=True)
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "tublo.ini")) as f:
        shipped = f.read()
    settings = dict(s.split("=", 1) for s in args.set)
    music = settings.get("midimusic", "true") == "true"
    for bpp in depths:
        settings["pixeldepth"] = str(bpp)
        lines = [l for l in shipped.splitlines() if l.split("=")[0].strip() not in settings]
        with open(os.path.join(web, "bench", "%d.ini" % bpp), "w") as f:
            f.write("\n".join(lines + ["%s = %s" % kv for kv in settings.items()]) + "\n")

    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), lambda *a, **k: Quiet(*a, directory=web, **k))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    work = tempfile.mkdtemp(prefix="tublo-web-bench-")
    options = webdriver.ChromeOptions()
    for arg in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--autoplay-policy=no-user-gesture-required", "--user-data-dir=" + os.path.join(work, "profile")]:
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    driver.set_script_timeout(30)
    call = lambda hook: driver.execute_script("return window.tubloTest ? tubloTest.%s() : 0" % hook)

    def wait_for(condition, seconds, what):
        end = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > end:
                sys.exit("frame_parts.py: " + what)
            time.sleep(0.05)

    def task_ms():
        metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return 1000 * next(m["value"] for m in metrics if m["name"] == "TaskDuration")

    parts = {bpp: [] for bpp in depths}
    main_thread = {bpp: [] for bpp in depths}
    memory = {}
    names = None
    try:
        for _ in range(args.rounds):
            for bpp in depths:
                driver.get("http://127.0.0.1:%d/tublo.html?ini=bench/%d.ini" % (server.server_address[1], bpp))
                wait_for(lambda: call("framesShown") > 0, 20, "no frame reached the canvas")
                title_memory = call("memory")
                time.sleep(0.3)
                ActionChains(driver).key_down(Keys.SPACE).key_up(Keys.SPACE).key_down(Keys.ARROW_RIGHT).perform()
                if music:
                    wait_for(lambda: call("midiArrived") and call("midiFramesRendered") > 0, 30, "no MIDI music")
                time.sleep(1.0)
                driver.execute_cdp_cmd("Performance.enable", {"timeDomain": "timeTicks"})
                call("resetFrameParts")
                frames, busy = call("framesShown"), task_ms()
                time.sleep(args.seconds)
                frames, busy = call("framesShown") - frames, task_ms() - busy
                shown = call("frameParts")
                driver.execute_cdp_cmd("Performance.disable", {})
                ActionChains(driver).key_up(Keys.ARROW_RIGHT).perform()
                names = shown["names"]
                parts[bpp].extend(shown["rows"])
                main_thread[bpp].append(busy / max(frames, 1))
                memory[bpp] = (title_memory, call("memory"))
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)

    print("Per frame, ms (min median max) over %d rounds of %.0f s, headless Chromium:" % (args.rounds, args.seconds))
    for bpp in depths:
        rows = parts[bpp]
        print("%d bpp, %d frames:" % (bpp, len(rows)))
        for i, name in enumerate(names):
            print("  %-22s %s" % (name, spread([r[i] for r in rows])))
        print("  %-22s %s" % ("the page's parts", spread([sum(r) for r in rows])))
        print("  %-22s %s   (per round)" % ("main thread", spread(main_thread[bpp])))
        title, playing = memory[bpp]
        print("  memory, MB: the game %.1f on the title, %.1f playing; the MIDI library %.1f on the title, "
              "%.1f playing" % (title["game"] / 1e6, playing["game"] / 1e6, title["midi"] / 1e6,
                                playing["midi"] / 1e6))


if __name__ == "__main__":
    main()
