// Demos on the page, beside the game's own page code (page.js): the "Record" switch, the
// recorded demo offered for download when the game ends, and playing a demo named in the URL
// (tublo.html?demo=URL) or dropped on the page. A demo is recorded and played by the game
// itself (its --record and --playdemo); this file only starts the game with them, moves the
// files in and out of its file system, and starts a fresh game for a dropped demo. Loaded by
// tublo.html before loading.js, which starts the game through tubloDemos.start with what it
// fetched; window.tubloDemos shows the browser test what it did.
(function () {
  const kRecorded = "/tublo.demo", kPlayed = "/play.demo";
  const query = new URLSearchParams(location.search);
  let game = null; // the running game's module
  let ended = false; // the running game has ended
  let loaded = null; // what loading.js starts a game with (the fetched code and data)
  let demoText = ""; // the last recording, once whole

  // The switch, beside the full-screen button; and the link the recording is offered by.
  const style = document.createElement("style");
  style.textContent =
    "#record { position: absolute; left: 6px; bottom: 6px; width: 28px; height: 28px; padding: 0;" +
    " opacity: 0.5; background: #222; border: 1px solid #555; border-radius: 4px; cursor: pointer; }" +
    " #record::after { content: ''; display: block; margin: auto; width: 12px; height: 12px;" +
    " border-radius: 50%; border: 2px solid #ddd; box-sizing: border-box; }" +
    " #record:hover, #record[aria-pressed=true] { opacity: 1; }" +
    " #record[aria-pressed=true]::after { background: #e33; border-color: #e33; }" +
    " #screen:fullscreen #record, #pad:not([hidden]) ~ #record { display: none; }" +
    " #ended a { color: #9cf; margin-left: 1em; }";
  document.head.appendChild(style);
  const button = document.createElement("button");
  button.id = "record";
  button.type = "button";
  document.getElementById("screen").appendChild(button);
  const recording = query.get("record") === "1" && !query.get("demo");
  function showSwitch(on) {
    button.setAttribute("aria-pressed", on ? "true" : "false");
    button.title = on ? "Recording: click to stop (the game ends and its demo is offered)"
                      : "Record a demo (the game starts again, recorded)";
    button.setAttribute("aria-label", on ? "Stop recording" : "Record a demo");
  }
  showSwitch(recording);

  // In the bottom-left corner where the window leaves room beside or below the picture, as
  // the full-screen button stands in the other; never over the picture (?record=1 asks too).
  function place() {
    const picture = document.getElementById("canvas").getBoundingClientRect();
    const box = document.getElementById("screen");
    button.hidden = false;
    const gap = 6, w = button.offsetWidth, h = button.offsetHeight;
    button.hidden = picture.left < w + 2 * gap && box.clientHeight - picture.bottom < h + 2 * gap;
  }
  window.addEventListener("resize", place);
  document.addEventListener("fullscreenchange", place);
  place();

  // Off: a new game, recorded from its start (a demo holds a whole session). On: the game
  // ends, and the recording with it.
  button.addEventListener("click", (e) => {
    e.currentTarget.blur(); // SPACE goes to the game
    if (!recording) {
      const next = new URLSearchParams(location.search);
      next.set("record", "1");
      next.delete("demo");
      location.search = next.toString();
    } else if (game && !ended) {
      game._tublo_web_close();
    }
  });

  // The recording, once the game's main has returned (its last line written), as a link in
  // the closing line and a download started at once.
  function offerRecording(tries) {
    let text = "";
    try {
      text = new TextDecoder().decode(game.FS.readFile(kRecorded));
    } catch (e) {
      return;
    }
    if (!/# the game ended after frame \d+\n$/.test(text) && tries > 0)
      return setTimeout(() => offerRecording(tries - 1), 50);
    demoText = text;
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    link.download = "tublo.demo";
    link.textContent = "Download the demo";
    document.getElementById("ended").appendChild(link);
    link.click();
  }

  // Starts a game; `demo` (bytes) is played instead of the keyboard. The game's promise.
  function start(demo) {
    ended = false;
    document.getElementById("screen").hidden = false;
    document.getElementById("ended").hidden = true;
    const args = [];
    if (demo) args.push("--playdemo", kPlayed);
    else if (recording) args.push("--record", kRecorded);
    const url = !demo && query.get("demo");
    if (url) args.push("--playdemo", kPlayed);
    const module = Object.assign({}, loaded, {
      arguments: args,
      preRun: [
        () => {
          if (demo) module.FS.writeFile(kPlayed, demo);
          if (url) {
            module.addRunDependency("tublo demo");
            fetch(url)
              .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error("HTTP " + r.status))))
              .then((bytes) => module.FS.writeFile(kPlayed, new Uint8Array(bytes)))
              .catch((e) => console.warn("Tublo: no demo at " + url + ":", e.message))
              .finally(() => module.removeRunDependency("tublo demo"));
          }
          const page = module.tubloPage, closed = page.ended;
          page.ended = function () {
            closed.call(page);
            ended = true;
            if (recording && !demo) setTimeout(() => offerRecording(100), 0);
          };
        },
      ],
    });
    game = module;
    return createTublo(module);
  }

  // A demo dropped on the page: the game under way ends, and a fresh one plays the demo.
  window.addEventListener("dragover", (e) => e.preventDefault());
  window.addEventListener("drop", (e) => {
    e.preventDefault();
    const file = e.dataTransfer && e.dataTransfer.files[0];
    if (!file) return;
    file.arrayBuffer().then((bytes) => play(new Uint8Array(bytes)));
  });
  function play(bytes) {
    if (game && !ended) {
      game._tublo_web_close();
      const waitForEnd = () => (ended ? start(bytes) : setTimeout(waitForEnd, 20));
      waitForEnd();
    } else {
      start(bytes);
    }
  }

  window.tubloDemos = {
    // loading.js: the game to start, with the options it made (canvas, code, data, failures).
    start: (options) => {
      loaded = options;
      return start(null);
    },
    play: (text) => play(new TextEncoder().encode(text)), // as a drop does
    recorded: () => demoText,
    ended: () => ended,
  };
})();
