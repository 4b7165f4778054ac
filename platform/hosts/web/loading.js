// The page's start, before the game's code: fetches tublo.wasm and tublo.data with a bar
// showing their bytes of the total, and tublo.js beside them, then starts the game
// (createTublo, through demo.js) as soon as all three are in. Whatever fails (a fetch, the
// compile, the start) is said in the page with "reload to try again"; a page opened as a
// file says it must be served, and how. Sizes are the build's (scripts/build-web.sh writes them below).
(function () {
  const kSizes = {/* sizes */}; // the raw bytes of tublo.wasm and tublo.data
  const loading = document.getElementById("loading");
  const done = document.getElementById("loading-done");
  const text = document.getElementById("loading-text");
  let failed = false;

  // Says in the page what went wrong; the first failure is the one shown.
  function fail(what, title) {
    if (failed) return;
    failed = true;
    loading.hidden = true;
    document.getElementById("screen").hidden = true;
    document.getElementById("failed-title").textContent = title || "Tublo could not start";
    const lines = document.getElementById("failed-text");
    if (typeof what === "string") {
      lines.textContent = what + " Reload the page to try again.";
    } else {
      lines.replaceChildren(what);
    }
    document.getElementById("failed").hidden = false;
  }

  // From a file the browser refuses the game its own files: it must come from a server.
  if (location.protocol === "file:") {
    const p = document.createElement("div");
    const command = document.createElement("code");
    command.textContent = "scripts/build-web.sh serve";
    p.append("The browser does not let a page opened from a file load the game's files. " +
             "Serve it instead: in Tublo's folder run ", command,
             " and open http://localhost:8000/tublo.html.");
    fail(p, "Tublo has to be served, not opened as a file");
    return;
  }
  if (typeof WebAssembly !== "object") {
    fail("This browser cannot run WebAssembly, which Tublo needs.", "Tublo cannot run here");
    return;
  }

  const wanted = ["tublo.wasm", "tublo.data"];
  const got = { "tublo.wasm": 0, "tublo.data": 0 };
  const total = () => wanted.reduce((n, name) => n + (kSizes[name] || 0), 0);
  function showProgress() {
    const all = total(), sum = got["tublo.wasm"] + got["tublo.data"];
    const fraction = all ? Math.min(1, sum / all) : 0;
    done.style.width = (100 * fraction).toFixed(1) + "%";
    text.textContent = all
      ? "Loading… " + Math.round(sum / 1024) + " of " + Math.round(all / 1024) + " KB"
      : "Loading… " + Math.round(sum / 1024) + " KB";
  }

  // The whole file as one ArrayBuffer of its exact length, counted into the bar as it comes.
  async function fetchWithProgress(name) {
    let response;
    try {
      response = await fetch(name);
    } catch (e) {
      throw new Error(name + " could not be loaded: the server did not answer.");
    }
    if (!response.ok) throw new Error(name + " could not be loaded (HTTP " + response.status + ").");
    const length = Number(response.headers.get("Content-Length")) || 0;
    if (!kSizes[name] && !response.headers.get("Content-Encoding")) kSizes[name] = length;
    if (!response.body) {
      const bytes = await response.arrayBuffer();
      got[name] = bytes.byteLength;
      showProgress();
      return bytes;
    }
    const reader = response.body.getReader(), chunks = [];
    try {
      for (;;) {
        const part = await reader.read();
        if (part.done) break;
        chunks.push(part.value);
        got[name] += part.value.length;
        showProgress();
      }
    } catch (e) {
      throw new Error(name + " could not be loaded: the connection broke off.");
    }
    const bytes = new Uint8Array(got[name]);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes.buffer;
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(src + " could not be loaded."));
      document.body.appendChild(script);
    });
  }

  showProgress();
  const wasm = fetchWithProgress("tublo.wasm"), data = fetchWithProgress("tublo.data");
  Promise.all([wasm, data, loadScript("tublo.js")]).then(([wasmBytes, dataBytes]) => {
    text.textContent = "Starting…";
    let started = false;
    const options = {
      canvas: document.getElementById("canvas"),
      wasmBinary: wasmBytes,
      getPreloadedPackage: (name) => (name.endsWith("tublo.data") ? dataBytes : null),
      locateFile: (path) => path,
      tubloFail: (what) => fail(what),
      onRuntimeInitialized() {
        started = true;
        loading.hidden = true;
      },
      onAbort(what) {
        if (started) fail("The game stopped with an error (" + what + ").", "Tublo stopped");
        else fail("tublo.wasm could not be compiled or started (" + what + ").");
      },
    };
    // demo.js starts it recording or playing a demo when the page asks for one.
    (window.tubloDemos ? tubloDemos.start(options) : createTublo(options))
      .catch((e) => fail("tublo.wasm could not be compiled or started (" + e.message + ")."));
  }, (e) => fail(e.message));
})();
