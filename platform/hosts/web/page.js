// The page side of the web host, run inside the game's module before main: the canvas
// and its image, the keyboard by physical key to Windows virtual keys, message boxes,
// the full-screen button, the closing line, and the Web Audio output the host feeds.
// window.tubloTest shows the browser test what the page did (frames, loudest sample).
(function () {
  // The sequencer looks for its SoundFont as a file: it stands here by name, empty; the
  // MIDI code below fetches the real one from the server when it is first loaded.
  // tublo.html?levels=URL&ini=URL plays another levels.dat or tublo.ini (a level maker's,
  // or the browser test's) in place of the shipped one, once the data has arrived.
  Module.preRun = [].concat(Module.preRun || [], () => {
    FS.mkdir("/soundfont");
    FS.writeFile("/soundfont/TimGM6mb.sf2", "");
    ENV.TUBLO_SOUNDFONT = "/soundfont/TimGM6mb.sf2";
    const query = new URLSearchParams(location.search);
    for (const replaced of [["levels", "/levels.dat"], ["ini", "/tublo.ini"]]) {
      const key = replaced[0], file = replaced[1], url = query.get(key);
      if (!url) continue;
      addRunDependency("tublo " + key);
      fetch(url).then((r) => r.arrayBuffer()).then((bytes) => {
        const replace = () => {
          if (!FS.analyzePath(file).exists) return setTimeout(replace, 5); // the data is not in yet
          FS.writeFile(file, new Uint8Array(bytes));
          removeRunDependency("tublo " + key);
        };
        replace();
      });
    }
  });

  const canvas = document.getElementById("canvas");
  const context = canvas.getContext("2d", { alpha: false });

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
    image: context.createImageData(640, 480),
    down: new Uint8Array(256),
    pressed: new Uint8Array(256),
    framesShown: 0,
    firstFrameMs: -1,
    windowOpen: false,
    closeBox: null,
  });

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

  function toggleFullscreen() {
    const screenBox = document.getElementById("screen");
    if (document.fullscreenElement) document.exitFullscreen();
    else if (screenBox.requestFullscreen) screenBox.requestFullscreen().catch(() => {});
  }
  document.getElementById("fullscreen").addEventListener("click", (e) => {
    toggleFullscreen();
    e.currentTarget.blur(); // SPACE and Enter go to the game, not to the button
  });

  window.addEventListener("keydown", (e) => {
    Module.tubloAudio.resume(); // browsers start sound only after the player does something
    if (T.closeBox) {
      if (e.code === "Enter" || e.code === "NumpadEnter" || e.code === "Space") {
        e.preventDefault();
        T.closeBox();
      }
      return;
    }
    if (e.altKey && (e.code === "Enter" || e.code === "NumpadEnter")) {
      e.preventDefault();
      toggleFullscreen();
      return;
    }
    const vk = codes[e.code];
    if (vk === undefined || !T.windowOpen) return;
    if (vk < 0x70 || vk > 0x7b) e.preventDefault(); // arrows and SPACE would scroll the page
    T.down[vk] = 1;
    T.pressed[vk] = 1;
  });
  window.addEventListener("keyup", (e) => {
    const vk = codes[e.code];
    if (vk !== undefined) T.down[vk] = 0;
  });
  window.addEventListener("blur", () => T.down.fill(0)); // keys let go elsewhere never come up here

  // ---- Sound ------------------------------------------------------------------------------
  // The host mixes 44.1 kHz stereo a tenth of a second ahead of the audio clock and pushes
  // it here; an AudioWorklet (or a ScriptProcessor where there is none) plays the queue.
  const kRate = 44100, kAhead = 4410;
  const processor = `
    class TubloMixer extends AudioWorkletProcessor {
      constructor() {
        super();
        this.queue = [];
        this.at = 0;
        this.step = ${kRate} / sampleRate;
        this.port.onmessage = (e) => this.queue.push(e.data);
      }
      process(inputs, outputs) {
        drain(this, outputs[0][0], outputs[0][1]);
        return true;
      }
    }
    ${drain.toString()}
    registerProcessor("tublo-mixer", TubloMixer);`;

  // Plays queued interleaved chunks into L and R, stepping `step` source frames a sample.
  function drain(q, left, right) {
    for (let i = 0; i < left.length; ++i) {
      while (q.queue.length && q.at >= q.queue[0].length / 2) {
        q.at -= q.queue[0].length / 2;
        q.queue.shift();
      }
      if (!q.queue.length) {
        left[i] = right[i] = 0;
        continue;
      }
      const chunk = q.queue[0], k = Math.floor(q.at);
      left[i] = chunk[2 * k];
      right[i] = chunk[2 * k + 1];
      q.at += q.step;
    }
  }

  const A = (Module.tubloAudio = {
    ctx: null, port: null, local: null, pending: [], produced: 0, peak: 0,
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
        A.local = { queue: [], at: 0, step: kRate / A.ctx.sampleRate };
        node.onaudioprocess = (e) =>
          drain(A.local, e.outputBuffer.getChannelData(0), e.outputBuffer.getChannelData(1));
        node.connect(A.ctx.destination);
        A.flush();
      };
      if (A.ctx.audioWorklet && window.AudioWorkletNode) {
        const url = URL.createObjectURL(new Blob([processor], { type: "application/javascript" }));
        A.ctx.audioWorklet.addModule(url).then(() => {
          const node = new AudioWorkletNode(A.ctx, "tublo-mixer", { numberOfInputs: 0, outputChannelCount: [2] });
          node.connect(A.ctx.destination);
          A.port = node.port;
          A.flush();
        }).catch(useScriptProcessor);
      } else {
        useScriptProcessor();
      }
      return true;
    },
    close() {
      if (A.ctx) A.ctx.close();
      A.ctx = A.port = A.local = null;
      A.pending = [];
    },
    resume() {
      if (A.ctx && A.ctx.state === "suspended") A.ctx.resume();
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
      const chunk = new Float32Array(2 * frames);
      for (let i = 0; i < chunk.length; ++i) {
        const s = samples[i];
        if (s > A.peak) A.peak = s;
        else if (-s > A.peak) A.peak = -s;
        chunk[i] = s / 32768;
      }
      A.produced += frames;
      A.pending.push(chunk);
      A.flush();
    },
    flush() {
      for (const chunk of A.pending) {
        if (A.port) A.port.postMessage(chunk, [chunk.buffer]);
        else if (A.local) A.local.queue.push(chunk);
        else return;
      }
      A.pending = [];
    },
  });

  // ---- MIDI ---------------------------------------------------------------------------
  // FluidSynth compiled for the web, fetched with the SoundFont the first time the game
  // opens the sequencer; it renders into our mixer on this thread, so the game's sample
  // clock times the music exactly as on the desktop.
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
    lib: null, settings: 0, synth: 0, scratch: 0, scratchFrames: 0, soundfont: "", peak: 0, rendered: 0,
    async fetch(name) {
      try {
        const started = performance.now();
        const soundfont = fetch("midi/" + name).then((r) => {
          if (!r.ok) throw new Error("no SoundFont " + name);
          return r.arrayBuffer();
        });
        await loadScript("midi/libfluidsynth.js");
        await loadScript("midi/js-synthesizer.min.js");
        await JSSynth.waitForReady();
        M.lib = window.Module;
        M.lib.FS.writeFile("/" + name, new Uint8Array(await soundfont));
        M.soundfont = "/" + name;
        M.settings = M.lib._new_fluid_settings();
        M.loadMs = performance.now() - started;
        return true;
      } catch (e) {
        console.warn("Tublo: no MIDI music:", e.message);
        return false;
      }
    },
    setting(name, kind, number, value) {
      const lib = M.lib, set = ["fluid_settings_setnum", "fluid_settings_setint", "fluid_settings_setstr"][kind];
      lib.ccall(set, "number", ["number", "string", kind === 2 ? "string" : "number"],
                [M.settings, name, kind === 2 ? value : number]);
    },
    makeSynth() {
      const lib = M.lib;
      M.synth = lib._new_fluid_synth(M.settings);
      if (!M.synth) return false;
      const id = lib.ccall("fluid_synth_sfload", "number", ["number", "string", "number"], [M.synth, M.soundfont, 1]);
      lib.FS.unlink(M.soundfont); // FluidSynth keeps what it read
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
      for (let i = 0; i < frames; ++i) {
        HEAPF32[(left >> 2) + i * leftStep] = from[2 * i];
        HEAPF32[(right >> 2) + i * rightStep] = from[2 * i + 1];
        M.peak = Math.max(M.peak, Math.abs(from[2 * i]), Math.abs(from[2 * i + 1]));
      }
    },
  });

  window.tubloTest = {
    framesShown: () => T.framesShown,
    firstFrameMs: () => T.firstFrameMs,
    audioPeak: () => A.peak,
    resetAudioPeak: () => { A.peak = 0; },
    audioRunning: () => !!A.ctx && A.ctx.state === "running",
    midiLoadMs: () => (M.loadMs === undefined ? -1 : M.loadMs),
    midiPeak: () => M.peak,
    midiFramesRendered: () => M.rendered,
  };
})();
