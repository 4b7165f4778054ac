// The page side of the web host, run inside the game's module before main: the canvas
// and its image, the frames' 60 Hz slots and the pause, the keyboard by physical key to
// Windows virtual keys (the key table the touch pad and gamepads add to), message boxes,
// full screen, the closing line, the Web Audio output the host feeds, the MIDI synthesiser
// fetched in the background and the data files left on the server. window.tubloTest shows
// the browser test what the page did (frames, the loudest sample pushed and, tapped, heard,
// the music's arrival).
(function () {
  const query = new URLSearchParams(location.search);
  const kSoundFont = "TimGM6mb.sf2";
  const kWeapons = 3; // the game's weapon keys, 1 on (0x31 on)
  // The sequencer looks for its SoundFont as a file: it stands here by name, empty; the
  // MIDI code below fetches the real one from the server once the title is up.
  // tublo.html?levels=URL&ini=URL plays another levels.dat or tublo.ini (a level maker's,
  // or the browser test's) in place of the shipped one, once the data has arrived.
  Module.preRun = [].concat(Module.preRun || [], () => {
    FS.mkdir("/soundfont");
    FS.writeFile("/soundfont/" + kSoundFont, "");
    ENV.TUBLO_SOUNDFONT = "/soundfont/" + kSoundFont;
    for (const replaced of [["levels", "/levels.dat"], ["ini", "/tublo.ini"]]) {
      const key = replaced[0], file = replaced[1], url = query.get(key);
      if (!url) continue;
      addRunDependency("tublo " + key);
      fetch(url).then((r) => {
        if (!r.ok) throw new Error("HTTP " + r.status);
        return r.arrayBuffer();
      }).then((bytes) => {
        const replace = () => {
          if (!FS.analyzePath(file).exists) return setTimeout(replace, 5); // the data is not in yet
          FS.writeFile(file, new Uint8Array(bytes));
          removeRunDependency("tublo " + key);
        };
        replace();
      }, (e) => Module.tubloFail(url + " could not be loaded (" + e.message + ")."));
    }
  });

  const canvas = document.getElementById("canvas");
  // Desynchronized: a frame put goes to the screen without waiting for the page's next
  // rendering, which spares the browser a copy of the canvas each frame where it composites
  // in software (a third of a millisecond of this thread's time a frame in headless Chromium).
  const context = canvas.getContext("2d", { alpha: false, desynchronized: true });

  // KeyboardEvent.code to virtual key; letters, digits, keypad digits and F-keys below.
  const codes = {
    Enter: 0x0d, NumpadEnter: 0x0d, Escape: 0x1b, Backspace: 0x08, Tab: 0x09, Space: 0x20,
    ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, PageUp: 0x21,
    PageDown: 0x22, End: 0x23, Home: 0x24, Insert: 0x2d, Delete: 0x2e,
    ShiftLeft: 0xa0, ShiftRight: 0xa1, ControlLeft: 0xa2, ControlRight: 0xa3,
    AltLeft: 0xa4, AltRight: 0xa5,
  };
  for (let i = 0; i < 26; ++i) codes["Key" + String.fromCharCode(65 + i)] = 65 + i;
  for (let i = 0; i < 10; ++i) {
    codes["Digit" + i] = 0x30 + i;
    codes["Numpad" + i] = 0x60 + i;
  }
  for (let i = 1; i <= 12; ++i) codes["F" + i] = 0x6f + i;

  const T = (Module.tubloPage = {
    canvas: canvas,
    context: context,
    image: null, // the frame's bytes in the game's memory, as the canvas takes them
    down: new Uint8Array(256), // held on the keyboard
    pressed: new Uint8Array(256), // went down since the last read, by whatever
    sources: [], // the keyboard's, the touch pad's and the gamepads' held keys
    weapon: 0, // the weapon key the pad and gamepads press next in turn, 0 to 2 for 1 to 3
    padShown: false, // the touch pad is on the page
    framesShown: 0,
    firstFrameMs: -1,
    windowOpen: false,
    closeBox: null,
    refreshMs: 0, // the display's refresh period as measured; 0 until known
  });

  // The host's frame, R, G, B, A bytes at `pointer` in the game's memory, onto the canvas:
  // put straight from there through an ImageData viewing them. It is made again only when
  // that memory grows, which leaves the old view on a buffer no longer the game's.
  T.putFrame = function (pointer) {
    if (!T.image || T.image.data.buffer !== HEAPU8.buffer || T.image.data.byteOffset !== pointer)
      T.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pointer, 640 * 480 * 4), 640, 480);
    context.putImageData(T.image, 0, 0);
  };

  // A frame is on the canvas (the first one is the title).
  T.frameShown = function () {
    if (T.framesShown++) return;
    T.firstFrameMs = performance.now();
    Module.tubloMidi.prefetch();
  };

  // Time nobody sees passed, or is passing (a pause, a hidden tab, a fetch, the page's own
  // work): the next frame moves the game's clock by one slot only. Before the window opens
  // there is no clock yet (and its first frame counts one slot anyway).
  T.hold = () => T.windowOpen && _tublo_web_hold();

  // ---- Frames on a 60 Hz cadence ---------------------------------------------------------
  // After a frame is put on the canvas the host waits here, through animation frames, until
  // the game's clock says one is the next slot's; its timestamp moves the clock on. On a
  // 144 Hz display a frame so stays up for two or three refreshes. The display's period is
  // the lower quartile of the last 16 gaps between animation frames, so frames the browser
  // skipped (a slow game frame) do not pass for a slower display; a gap over 100 ms is
  // time nobody saw and is left out.
  const kGaps = 16;
  const gaps = new Float64Array(kGaps), sortedGaps = new Float64Array(kGaps);
  let gapsSeen = 0, lastStamp = -1;
  function measureRefresh(t) {
    const gap = t - lastStamp;
    lastStamp = t;
    if (!(gap > 0 && gap < 100)) return;
    gaps[gapsSeen++ % kGaps] = gap;
    const n = Math.min(gapsSeen, kGaps);
    for (let i = 0; i < n; ++i) sortedGaps[i] = gaps[i];
    T.refreshMs = sortedGaps.subarray(0, n).sort()[n >> 2];
  }
  T.waitForSlot = async function () {
    for (;;) {
      const t = await new Promise((resolve) => requestAnimationFrame(resolve));
      F.mark(F.kWoke);
      if (Module.tubloPause.paused()) {
        await Module.tubloPause.ended();
        continue;
      }
      measureRefresh(t);
      if (!_tublo_web_new_slot(t, T.refreshMs)) continue;
      if (T.pollPads) T.pollPads(); // the gamepads as they are for the frame about to be made
      if (Module.tubloPause.paused()) continue; // a pad's Start paused just now
      return t;
    }
  };

  // ---- The key table --------------------------------------------------------------------
  // The host reads it between frames (js_read_keys): a key counts as down while any source
  // holds it, and until this read after a tap that began and ended between two reads.
  T.sources.push(T.down);
  T.readKeys = function (out) {
    const sources = T.sources;
    for (let vk = 0; vk < 256; ++vk) {
      let on = T.pressed[vk];
      for (let i = 0; i < sources.length; ++i) on |= sources[i][vk];
      HEAPU8[out + vk] = on;
    }
    const either = (a, b, generic) => { HEAPU8[out + generic] = HEAPU8[out + a] | HEAPU8[out + b]; };
    either(0xA0, 0xA1, 0x10);
    either(0xA2, 0xA3, 0x11);
    either(0xA4, 0xA5, 0x12);
    // A weapon chosen on the keyboard is where the pad's and gamepads' turn goes on from.
    for (let i = 0; i < kWeapons; ++i) if (T.down[0x31 + i] || T.pressed[0x31 + i]) T.weapon = i;
    T.pressed.fill(0);
  };
  // The next (+1) or previous (-1) weapon key in turn: the page cannot see which weapons
  // the player holds, so the game ignores a key for one not owned and the next press goes on.
  T.stepWeapon = function (step) {
    T.weapon = (T.weapon + step + kWeapons) % kWeapons;
    return 0x31 + T.weapon;
  };

  // ---- The frame's parts ------------------------------------------------------------------
  // Where each frame's main-thread time goes, for bench/web: the host and the page mark the
  // moments of a frame (performance.now(), a few a frame), and once the frame has unwound the
  // gaps between them are kept for the last kFrames frames, with no allocation. The parts:
  // rewind (the animation frame's callback until the game's code runs again: ASYNCIFY's
  // rewinding), game (the game's frame up to Flip's handing over of the picture), convert
  // (the layer's and the host's passes into canvas bytes), put (the canvas taking them), mixer
  // (the mixer's pull and the audio push), unwind (ASYNCIFY's unwinding back to the page).
  const F = (Module.tubloFrames = {
    names: ["rewind", "game", "convert", "put", "mixer", "unwind"],
    kWoke: 0, kResumed: 1, kDrawn: 2, kConverted: 3, kPut: 4, kMixed: 5, kUnwound: 6,
    kFrames: 1024,
    marks: new Float64Array(7),
    count: 0, // frames kept since the last reset (the ring holds the last kFrames)
    mark: (moment) => { F.marks[moment] = performance.now(); },
    // Called by the host as it starts its wait: the unwinding ends before any microtask runs.
    unwinding() {
      F.mark(F.kMixed);
      queueMicrotask(F.unwound);
    },
    unwound() {
      F.mark(F.kUnwound);
      const m = F.marks, n = F.names.length;
      for (let i = 1; i <= n; ++i) if (!(m[i] >= m[i - 1]) || m[0] === 0) return; // not one whole frame
      const row = (F.count++ % F.kFrames) * n;
      for (let i = 0; i < n; ++i) F.ring[row + i] = m[i + 1] - m[i];
      m.fill(0);
    },
  });
  F.ring = new Float64Array(F.kFrames * F.names.length);

  const box = document.getElementById("box");
  T.messageBox = function (caption, text) {
    document.getElementById("box-caption").textContent = caption;
    document.getElementById("box-text").textContent = text;
    box.hidden = false;
    return new Promise((resolve) => {
      T.closeBox = () => {
        box.hidden = true;
        T.closeBox = null;
        resolve();
      };
    });
  };
  document.getElementById("box-ok").addEventListener("click", () => T.closeBox && T.closeBox());

  T.ended = function () {
    T.windowOpen = false;
    document.getElementById("screen").hidden = true;
    document.getElementById("ended").hidden = false;
    T.down.fill(0);
  };

  // ---- Pause ----------------------------------------------------------------------------
  // P or Pause pauses until pressed again. Leaving the page (another window takes the
  // focus, the tab is hidden) pauses too, and that pause ends by itself when the page is
  // back; tublo.html?autopause=0 leaves the game running then (a hidden tab still stops it,
  // as the browser stops animation frames). While paused the host waits in its frame, so
  // the game's clock stands still; the audio clock is suspended with what it has queued;
  // "Paused" stands over the last frame, which stays as it was.
  const automatic = query.get("autopause") !== "0";
  const pausedBox = document.getElementById("paused");
  const P = (Module.tubloPause = {
    byKey: false, // P or Pause
    away: false, // the window lost the focus
    hidden: false, // the tab is hidden
    waiting: [], // frames waiting for the pause to end
    paused: () => P.byKey || P.away || P.hidden,
    ended: () => new Promise((resolve) => P.waiting.push(resolve)),
    set(reason, on) {
      const was = P.paused();
      P[reason] = on;
      const now = P.paused();
      if (now === was) return;
      T.hold();
      pausedBox.hidden = !now;
      document.getElementById("paused-hint").textContent = P.byKey
        ? (T.padShown ? "Tap \u275a\u275a to play on" : "Press P to play on")
        : (T.padShown ? "Tap here to play on" : "Click here to play on");
      if (now) {
        Module.tubloAudio.pause();
        return;
      }
      Module.tubloAudio.unpause();
      T.pressed.fill(0); // a key tapped in the pause does nothing after it
      const waiting = P.waiting;
      P.waiting = [];
      for (const resolve of waiting) resolve();
    },
  });
  window.addEventListener("blur", () => {
    T.down.fill(0); // keys let go elsewhere never come up here
    if (automatic && T.windowOpen) P.set("away", true);
  });
  window.addEventListener("focus", () => P.set("away", false));
  document.addEventListener("visibilitychange", () => {
    T.hold();
    if (automatic && T.windowOpen) P.set("hidden", document.hidden);
    else P.set("hidden", false);
  });
  // True when the key was the pause's.
  P.key = function (e) {
    if (e.code !== "KeyP" && e.code !== "Pause") return false;
    if (e.ctrlKey || e.altKey || e.metaKey) return false; // Ctrl+P prints
    e.preventDefault();
    if (!e.repeat && T.windowOpen) P.set("byKey", !P.byKey);
    return true;
  };

  // #screen goes full screen: the canvas, the pad and the boxes over it.
  const toggleFullscreen = (T.toggleFullscreen = function () {
    const screenBox = document.getElementById("screen");
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (screenBox.requestFullscreen) screenBox.requestFullscreen().catch(() => {});
  });
  document.getElementById("fullscreen").addEventListener("click", (e) => {
    toggleFullscreen();
    e.currentTarget.blur(); // SPACE and Enter go to the game, not to the button
  });
  canvas.addEventListener("dblclick", toggleFullscreen);

  // The page takes the game's keys alone (and Alt+Enter, P and Pause): every other key,
  // any key with Ctrl, Alt or Meta, Tab and the function keys do what the browser does
  // with them. The game's keys must not scroll the page or press a focused button.
  const gameKeys = new Set(["Space", "ArrowLeft", "ArrowRight", "ArrowUp", "Digit1", "Digit2", "Digit3",
                            "KeyR", "KeyM", "KeyN", "Escape"]);
  window.addEventListener("keydown", (e) => {
    if (!T.closeBox && P.key(e)) {
      Module.tubloAudio.resume();
      return;
    }
    Module.tubloAudio.resume(); // browsers start sound only after the player does something
    if (T.closeBox) {
      if (e.code === "Enter" || e.code === "NumpadEnter" || e.code === "Space") {
        e.preventDefault();
        T.closeBox();
      }
      return;
    }
    if (e.altKey && !e.ctrlKey && !e.metaKey && (e.code === "Enter" || e.code === "NumpadEnter")) {
      e.preventDefault();
      toggleFullscreen();
      return;
    }
    if (e.ctrlKey || e.altKey || e.metaKey) return; // the browser's shortcuts
    const vk = codes[e.code];
    if (vk === undefined || !T.windowOpen) return;
    if (gameKeys.has(e.code)) e.preventDefault();
    T.down[vk] = 1;
    T.pressed[vk] = 1;
  });
  window.addEventListener("keyup", (e) => {
    const vk = codes[e.code];
    if (vk !== undefined) T.down[vk] = 0;
  });

  // ---- Sound ------------------------------------------------------------------------------
  // The host mixes 44.1 kHz stereo a tenth of a second ahead of the audio clock and pushes
  // it here; an AudioWorklet (or a ScriptProcessor where there is none) plays the queue.
  // The chunks go as they are, 16-bit, in buffers that come back once played, eight to a
  // message (a message costs this thread more than the copy): a push copies the host's
  // samples into a spare one and allocates nothing once enough are going round.
  const kRate = 44100, kAhead = 4410, kChunkFrames = 1024; // web_host.cpp's largest push
  const processor = `
    class TubloMixer extends AudioWorkletProcessor {
      constructor() {
        super();
        this.queue = [];
        this.at = 0;
        this.step = ${kRate} / sampleRate;
        this.back = [];
        this.played = (chunk) => {
          this.back.push(chunk.buffer);
          if (this.back.length < 8) return;
          this.port.postMessage(this.back, this.back);
          this.back = [];
        };
        this.port.onmessage = (e) => this.queue.push(e.data);
      }
      process(inputs, outputs) {
        drain(this, outputs[0][0], outputs[0][1]);
        return true;
      }
    }
    ${drain.toString()}
    registerProcessor("tublo-mixer", TubloMixer);`;

  // Plays queued interleaved 16-bit chunks into L and R, stepping `step` source frames a
  // sample; each chunk played through goes back by q.played.
  function drain(q, left, right) {
    for (let i = 0; i < left.length; ++i) {
      while (q.queue.length && q.at >= q.queue[0].length / 2) {
        q.at -= q.queue[0].length / 2;
        q.played(q.queue.shift());
      }
      if (!q.queue.length) {
        left[i] = right[i] = 0;
        continue;
      }
      const chunk = q.queue[0], k = Math.floor(q.at);
      left[i] = chunk[2 * k] / 32768;
      right[i] = chunk[2 * k + 1] / 32768;
      q.at += q.step;
    }
  }

  // The larger of `peak` and the loudest of `samples` (the test hooks' peaks).
  function loudest(samples, peak) {
    for (let i = 0; i < samples.length; ++i) {
      const s = samples[i];
      if (s > peak) peak = s;
      else if (-s > peak) peak = -s;
    }
    return peak;
  }

  // tublo.html?audiotap=1 (the browser test's): what the player sends to the speakers is
  // read too, each channel by an analyser looked at every 50 ms over its last 0.74 s (no
  // sample goes unseen unless the page stalls that long), and the loudest is kept
  // (tubloTest.heardPeak): the test hears what is played, not only what was pushed.
  const tapped = query.get("audiotap") === "1", kTapFrames = 32768;
  function output(node) {
    node.connect(A.ctx.destination);
    if (!tapped) return;
    const split = A.ctx.createChannelSplitter(2), seen = new Float32Array(kTapFrames), analysers = [];
    node.connect(split);
    for (let channel = 0; channel < 2; ++channel) {
      const analyser = A.ctx.createAnalyser();
      analyser.fftSize = kTapFrames;
      split.connect(analyser, channel);
      analysers.push(analyser);
    }
    A.heard = 0;
    clearInterval(A.tap);
    A.tap = setInterval(() => {
      for (const analyser of analysers) {
        analyser.getFloatTimeDomainData(seen);
        A.heard = loudest(seen, A.heard);
      }
    }, 50);
  }

  const A = (Module.tubloAudio = {
    ctx: null, port: null, local: null, pending: [], produced: 0, peak: 0, pausedRunning: false,
    spare: [], // chunk buffers back from the player, to fill again
    heard: 0, tap: 0, // the loudest sample the tap saw (1 is full scale), and its poll
    open() {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return false;
      try {
        A.ctx = new Context({ sampleRate: kRate, latencyHint: "interactive" });
      } catch (e) {
        try { A.ctx = new Context(); } catch (e2) { return false; }
      }
      A.produced = 0;
      const useScriptProcessor = () => {
        const node = A.ctx.createScriptProcessor(1024, 0, 2);
        A.local = { queue: [], at: 0, step: kRate / A.ctx.sampleRate, played: (chunk) => A.spare.push(chunk.buffer) };
        node.onaudioprocess = (e) =>
          drain(A.local, e.outputBuffer.getChannelData(0), e.outputBuffer.getChannelData(1));
        output(node);
        A.flush();
      };
      if (A.ctx.audioWorklet && window.AudioWorkletNode) {
        const url = URL.createObjectURL(new Blob([processor], { type: "application/javascript" }));
        A.ctx.audioWorklet.addModule(url).then(() => {
          const node = new AudioWorkletNode(A.ctx, "tublo-mixer", { numberOfInputs: 0, outputChannelCount: [2] });
          output(node);
          A.port = node.port;
          A.port.onmessage = (e) => { for (const buffer of e.data) A.spare.push(buffer); };
          A.flush();
        }).catch(useScriptProcessor);
      } else {
        useScriptProcessor();
      }
      return true;
    },
    close() {
      if (A.ctx) A.ctx.close();
      clearInterval(A.tap);
      A.ctx = A.port = A.local = null;
      A.pending = [];
      A.spare = [];
    },
    resume() {
      // A context closed meanwhile has nothing to start: the refusal is no fault.
      if (A.ctx && A.ctx.state === "suspended" && !P.paused()) A.ctx.resume().catch(() => {});
    },
    // A pause stops the audio clock where it is; what was queued plays on after it.
    pause() {
      if (!A.ctx || A.ctx.state !== "running") return;
      A.pausedRunning = true;
      A.ctx.suspend().catch(() => {});
    },
    unpause() {
      if (!A.pausedRunning) return;
      A.pausedRunning = false;
      if (A.ctx) A.ctx.resume().catch(() => {});
    },
    // Source frames to mix now: what the clock will have played a tenth of a second on.
    wanted() {
      if (!A.ctx) return 0;
      const played = Math.floor(A.ctx.currentTime * kRate);
      if (A.produced < played) A.produced = played; // fell behind: what was missed is gone
      return Math.max(0, played + kAhead - A.produced);
    },
    push(pointer, frames) {
      const samples = HEAP16.subarray(pointer >> 1, (pointer >> 1) + 2 * frames);
      A.peak = loudest(samples, A.peak);
      const buffer = A.spare.length ? A.spare.pop() : new ArrayBuffer(4 * kChunkFrames);
      const chunk = new Int16Array(buffer, 0, samples.length);
      chunk.set(samples);
      A.produced += frames;
      A.pending.push(chunk);
      A.flush();
    },
    flush() {
      if (!A.port && !A.local) return; // the player is still being made
      for (const chunk of A.pending) {
        if (A.port) A.port.postMessage(chunk, [chunk.buffer]); // the view goes with its length
        else A.local.queue.push(chunk);
      }
      A.pending.length = 0;
    },
  });

  // ---- MIDI ---------------------------------------------------------------------------
  // FluidSynth compiled for the web and the SoundFont are fetched in the background as soon
  // as the title is up, so the game never waits for them: a sequencer opened before they
  // are in plays, its piece waiting at its start, and the music starts when they arrive
  // (fluid_web.cpp). Fetched is all they are until the game opens the sequencer: only then
  // is the library's code run, which compiles it and takes its memory (64 MiB; a game
  // without MIDI music never takes it). FluidSynth renders into our mixer on this thread,
  // so the game's sample clock times the music exactly as on the desktop.
  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error("cannot load " + src));
      document.head.appendChild(script);
    });
  }

  const M = (Module.tubloMidi = {
    state: 0, // 0 not asked for, 1 on its way, 2 in (the SoundFont in the library's files), -1 failed
    lib: null, settings: 0, synth: 0, scratch: 0, scratchFrames: 0, peak: 0, rendered: 0,
    files: null, // the library's two scripts and the SoundFont, once fetched
    fetched: false,
    making: false,
    prefetch() {
      if (M.files) return;
      M.state = 1;
      M.started = performance.now();
      const fetched = (name, as) => fetch("midi/" + name).then((r) => {
        if (!r.ok) throw new Error("no " + name);
        return r[as]();
      });
      // Two at a time, the scripts one after the other: the page's other requests keep
      // their connections.
      const scripts = fetched("libfluidsynth.js", "blob").then(
        (library) => fetched("js-synthesizer.min.js", "blob").then((synthesizer) => [library, synthesizer]));
      M.files = Promise.all([scripts, fetched(kSoundFont, "arrayBuffer")]);
      M.files.then(() => { M.fetched = true; }, () => {}); // a failure is reported once the sequencer asks
    },
    // The library made from the fetched scripts, with the SoundFont in its files.
    async make() {
      try {
        const [scripts, soundfont] = await M.files;
        for (const script of scripts) {
          const url = URL.createObjectURL(script);
          await loadScript(url);
          URL.revokeObjectURL(url);
          T.hold(); // compiling the library kept the page busy
        }
        await JSSynth.waitForReady();
        M.lib = window.Module;
        M.lib.FS.writeFile("/" + kSoundFont, new Uint8Array(soundfont));
        M.loadMs = performance.now() - M.started;
        M.state = 2;
      } catch (e) {
        console.warn("Tublo: no MIDI music:", e.message);
        M.state = -1;
      }
      T.hold();
    },
    // The sequencer asks for a SoundFont: false when it will never come.
    request(name) {
      M.prefetch();
      if (!M.making) {
        M.making = true;
        M.make();
      }
      return M.state !== -1 && name === kSoundFont;
    },
    setting(name, kind, number, value) {
      const lib = M.lib, set = ["fluid_settings_setnum", "fluid_settings_setint", "fluid_settings_setstr"][kind];
      if (!M.settings) M.settings = lib._new_fluid_settings();
      lib.ccall(set, "number", ["number", "string", kind === 2 ? "string" : "number"],
                [M.settings, name, kind === 2 ? value : number]);
    },
    makeSynth() {
      const lib = M.lib;
      M.synth = lib._new_fluid_synth(M.settings);
      if (!M.synth) return false;
      const id = lib.ccall("fluid_synth_sfload", "number", ["number", "string", "number"], [M.synth, "/" + kSoundFont, 1]);
      lib.FS.unlink("/" + kSoundFont); // FluidSynth keeps what it read
      return id >= 0;
    },
    call(name, a, b) {
      const f = M.lib[name];
      if (name === "_fluid_synth_all_notes_off") return f(M.synth, a);
      if (name === "_fluid_synth_system_reset" || name === "_new_fluid_player") return f(M.synth);
      return f(a, b);
    },
    addMem(player, bytes) {
      const lib = M.lib, at = lib._malloc(bytes.length);
      lib.HEAPU8.set(bytes, at);
      const result = lib._fluid_player_add_mem(player, at, bytes.length);
      lib._free(at);
      return result;
    },
    render(frames, left, leftStep, right, rightStep) {
      const lib = M.lib;
      if (M.scratchFrames < frames) {
        if (M.scratch) lib._free(M.scratch);
        M.scratch = lib._malloc(8 * frames);
        M.scratchFrames = frames;
      }
      lib._fluid_synth_write_float(M.synth, frames, M.scratch, 0, 2, M.scratch, 1, 2);
      M.rendered += frames;
      const from = lib.HEAPF32.subarray(M.scratch >> 2, (M.scratch >> 2) + 2 * frames);
      M.peak = loudest(from, M.peak);
      if (leftStep === 2 && rightStep === 2 && right === left + 4) {
        HEAPF32.set(from, left >> 2); // interleaved, as the sequencer asks: one copy
        return;
      }
      for (let i = 0; i < frames; ++i) {
        HEAPF32[(left >> 2) + i * leftStep] = from[2 * i];
        HEAPF32[(right >> 2) + i * rightStep] = from[2 * i + 1];
      }
    },
  });

  // ---- Data files left on the server -----------------------------------------------------
  // tublo.wav (the WAV music, most of the data's bytes) is not in tublo.data but beside the
  // page (scripts/build-web.sh): the game opens it only when its settings ask for the WAV
  // music, and web_files.cpp then has it fetched here before the open goes on. Each is
  // asked for once; one that does not come stays missing, as on a disk without it.
  const onServer = ["tublo.wav"], asked = new Set();
  T.leftOnServer = (name) => onServer.includes(name) && !asked.has(name);
  T.fetchFile = async function (name) {
    asked.add(name);
    try {
      const r = await fetch(name);
      if (!r.ok) throw new Error("HTTP " + r.status);
      FS.writeFile("/" + name, new Uint8Array(await r.arrayBuffer()));
    } catch (e) {
      console.warn("Tublo: no " + name + ":", e.message);
    }
    T.hold();
  };

  window.tubloTest = {
    framesShown: () => T.framesShown,
    firstFrameMs: () => T.firstFrameMs,
    audioPeak: () => A.peak,
    resetAudioPeak: () => { A.peak = 0; },
    heardPeak: () => (tapped ? A.heard : -1), // -1 without ?audiotap=1
    audioPlayer: () => (A.port ? "worklet" : A.local ? "script" : "none"),
    audioRunning: () => !!A.ctx && A.ctx.state === "running",
    midiLoadMs: () => (M.loadMs === undefined ? -1 : M.loadMs),
    midiArrived: () => M.state === 2, // the library is made and has the SoundFont
    midiFetched: () => M.fetched, // its files are in, whether or not it is made
    audioProduced: () => A.produced,
    audioState: () => (A.ctx ? A.ctx.state : "none"),
    paused: () => P.paused(),
    midiPeak: () => M.peak,
    midiFramesRendered: () => M.rendered,
    // The parts of the frames shown since the last reset (the last 1024), in ms, one row a
    // frame in the order of `names`.
    frameParts: () => {
      const n = F.names.length, frames = Math.min(F.count, F.kFrames), rows = [];
      for (let i = 0; i < frames; ++i) rows.push(Array.from(F.ring.subarray(i * n, i * n + n)));
      return { names: F.names, rows: rows };
    },
    resetFrameParts: () => { F.count = 0; },
    // Bytes of linear memory: the game's, and the MIDI library's (0 while it is not made).
    memory: () => ({ game: HEAPU8.length, midi: M.lib ? M.lib.HEAPU8.length : 0 }),
  };
})();
