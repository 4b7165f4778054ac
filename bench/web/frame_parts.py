#!/usr/bin/python3
# Where a frame's main-thread time goes in headless Chromium, at 32 and 8 bits: the shipped
# game walking right on its first level with the MIDI music playing, in interleaved rounds.
# Prints, as min/median/max over every frame of every round: each part the page measures
# (window.tubloTest.frameParts: rewind, game, convert, put, mixer, unwind) and their sum,
# and the renderer's whole main thread from Chromium's trace, the tasks between one
# animation frame and the next: their processor time (what the frame costs, whatever else
# the machine runs) and their wall time. Then the linear memory of the game and of the MIDI
# library. Needs build-web/ built (bench/web/run.sh builds it).
# Usage: frame_parts.py WEB_DIR [--rounds N] [--seconds S] [--depths 32,8] [--set KEY=VALUE ...]
# (--set changes a line of the shipped tublo.ini, e.g. --set midimusic=false.)
import argparse
import bisect
import http.server
import json
import os
import shutil
import socketserver
import statistics
import sys
import tempfile
import threading
import time
import urllib.request

import trio
from trio_websocket import open_websocket_url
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


def trace(endpoint, seconds):
    """Chromium's trace of every process for `seconds`, through the DevTools endpoint."""
    url = json.load(urllib.request.urlopen("http://%s/json/version" % endpoint))["webSocketDebuggerUrl"]
    events = []

    async def run():
        async with open_websocket_url(url, max_message_size=1 << 30) as ws:
            config = {"includedCategories": ["toplevel", "devtools.timeline"], "excludedCategories": ["*"]}
            await ws.send_message(json.dumps({"id": 1, "method": "Tracing.start",
                                              "params": {"traceConfig": config, "transferMode": "ReportEvents"}}))
            await trio.sleep(seconds)
            await ws.send_message(json.dumps({"id": 2, "method": "Tracing.end"}))
            while True:
                message = json.loads(await ws.get_message())
                if message.get("method") == "Tracing.dataCollected":
                    events.extend(message["params"]["value"])
                elif message.get("method") == "Tracing.tracingComplete":
                    return

    trio.run(run)
    return events


def main_thread_frames(events):
    """Per animation frame of the page's main thread (the renderer thread that ran them), the
    processor and wall time of its top-level tasks from that frame to the next, in ms."""
    names = {(e["pid"], e["tid"]): e["args"]["name"] for e in events
             if e.get("ph") == "M" and e.get("name") == "thread_name"}
    fired = {}
    for e in events:
        if e.get("name") == "FireAnimationFrame" and names.get((e["pid"], e["tid"])) == "CrRendererMain":
            fired.setdefault((e["pid"], e["tid"]), []).append(e["ts"])
    if not fired:
        return []
    thread = max(fired, key=lambda t: len(fired[t]))
    starts = sorted(fired[thread])
    tasks = sorted((e["ts"], e["dur"], e.get("tdur", e["dur"])) for e in events
                   if (e["pid"], e["tid"]) == thread and e.get("ph") == "X" and
                   e.get("name") == "ThreadControllerImpl::RunTask")
    cpu, wall = [0.0] * (len(starts) - 1), [0.0] * (len(starts) - 1)
    end = 0
    for ts, dur, tdur in tasks:
        if ts < end:
            continue  # a task run inside another (a nested loop) is in that one's time
        end = ts + dur
        i = bisect.bisect_right(starts, ts + dur / 2) - 1  # the frame the task falls in
        if 0 <= i < len(cpu):
            cpu[i] += tdur / 1000
            wall[i] += dur / 1000
    return list(zip(cpu, wall))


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
    # A hook the page lacks (an older build's) answers 0.
    call = lambda hook: driver.execute_script(
        "return window.tubloTest && tubloTest.%s ? tubloTest.%s() : 0" % (hook, hook))

    def wait_for(condition, seconds, what):
        end = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > end:
                sys.exit("frame_parts.py: " + what)
            time.sleep(0.05)

    endpoint = driver.capabilities["goog:chromeOptions"]["debuggerAddress"]
    parts = {bpp: [] for bpp in depths}
    main_thread = {bpp: [] for bpp in depths}
    memory = {}
    names = None
    try:
        for _ in range(args.rounds):
            for bpp in depths:
                driver.get("http://127.0.0.1:%d/tublo.html?ini=bench/%d.ini" % (server.server_address[1], bpp))
                wait_for(lambda: call("framesShown") > 0, 20, "no frame reached the canvas")
                # The title with the MIDI music's files in (a build that makes the library as it
                # fetches them has no midiFetched: there it is the library made).
                wait_for(lambda: call("midiFetched") or call("midiArrived"), 30, "no MIDI files on the title")
                title_memory = call("memory")
                time.sleep(0.3)
                ActionChains(driver).key_down(Keys.SPACE).key_up(Keys.SPACE).key_down(Keys.ARROW_RIGHT).perform()
                if music:
                    wait_for(lambda: call("midiArrived") and call("midiFramesRendered") > 0, 30, "no MIDI music")
                time.sleep(1.0)
                call("resetFrameParts")
                events = trace(endpoint, args.seconds)
                shown = call("frameParts")
                ActionChains(driver).key_up(Keys.ARROW_RIGHT).perform()
                names = shown["names"]
                parts[bpp].extend(shown["rows"])
                main_thread[bpp].extend(main_thread_frames(events))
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
        if main_thread[bpp]:
            print("  %-22s %s" % ("main thread, processor", spread([f[0] for f in main_thread[bpp]])))
            print("  %-22s %s   (%d frames traced)" % ("main thread, wall", spread([f[1] for f in main_thread[bpp]]),
                                                      len(main_thread[bpp])))
        title, playing = memory[bpp]
        print("  memory, MB: the game %.1f on the title, %.1f playing; the MIDI library %.1f on the title, "
              "%.1f playing" % (title["game"] / 1e6, playing["game"] / 1e6, title["midi"] / 1e6,
                                playing["midi"] / 1e6))


if __name__ == "__main__":
    main()
