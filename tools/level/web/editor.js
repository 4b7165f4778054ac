// The level editor's page (editor.html): the file as the game loads it (asked of tublo-level
// in a worker, editor-worker.js), each level drawn with the game's sheets, painting with the
// mouse, levels added, removed, moved and named, undo and redo, open and save, the checks of
// tublo-level as the file changes, and Play in the page. The file it saves is levels.dat as
// the game reads it: a comment, then for each level "!N title" and its 45 rows, N counting
// from 0 in the order shown. Keeps the file in localStorage between visits.
(function () {
  "use strict";
  const ROWS = 15, CELL = 32, MAX_LEVELS = 10, NARROWEST = 21, WIDEST = 100;
  const TILE_CODES = "0123456789ab";
  const STORE = "tublo-editor-levels.dat";
  const $ = (id) => document.getElementById(id);

  // ---- Workers ----------------------------------------------------------------------------
  class Asker {
    constructor() {
      this.worker = new Worker("editor-worker.js");
      this.next = 1;
      this.waiting = new Map();
      this.worker.onmessage = (e) => {
        const resolve = this.waiting.get(e.data.id);
        this.waiting.delete(e.data.id);
        resolve(e.data.result);
      };
    }
    ask(op, data) {
      const id = this.next++;
      return new Promise((resolve) => {
        this.waiting.set(id, resolve);
        this.worker.postMessage(Object.assign({ id, op }, data || {}));
      });
    }
    end() {
      this.worker.terminate();
    }
  }
  const quick = new Asker(); // loading, quick checks, the start file for Play
  let player = null; // the check that plays the levels, ended when the file changes under it

  // ---- The file -----------------------------------------------------------------------------
  let model = { comment: "", levels: [] };
  let current = 0;
  const encoder = new TextEncoder();

  function serialize(m) {
    let out = m.comment && !m.comment.endsWith("\n") ? m.comment + "\n" : m.comment;
    m.levels.forEach((level, n) => {
      out += "!" + n + (level.title ? " " + level.title : "") + "\n";
      for (const row of level.tiles.concat(level.monsters, level.pickups)) out += row + "\n";
    });
    return out;
  }
  const fileBytes = () => encoder.encode(serialize(model));

  // The editor's file from what tublo-level's open gives: the levels as the game loads them.
  function fromOpened(opened) {
    return {
      comment: opened.comment,
      levels: opened.levels.map((l) => ({
        title: l.title, width: l.width, tiles: l.tiles, monsters: l.monsters, pickups: l.pickups,
      })),
    };
  }

  async function openBytes(bytes) {
    return fromOpened(await quick.ask("open", { bytes }));
  }

  // A file of one empty level, as tublo-level new writes it.
  async function newFile(width) {
    return openBytes(encoder.encode(await quick.ask("newFile", { width })));
  }

  // ---- History -------------------------------------------------------------------------------
  const undoStack = [], redoStack = [];
  const snapshot = () => JSON.stringify({ model, current });

  function restore(text) {
    const o = JSON.parse(text);
    model = o.model;
    current = o.current;
  }

  function remember(before) {
    if (before === snapshot()) return false;
    undoStack.push(before);
    if (undoStack.length > 500) undoStack.shift();
    redoStack.length = 0;
    return true;
  }

  // One step that can be undone: `f` changes the model. Changes of one `kind` in a row (the
  // typing of a title) are one step.
  let lastKind = null;
  function change(f, kind) {
    const before = snapshot();
    f();
    const again = kind && kind === lastKind && undoStack.length;
    lastKind = kind || null;
    if (again) {
      if (before !== snapshot()) {
        redoStack.length = 0;
        changed();
      }
    } else if (remember(before)) {
      changed();
    }
  }

  function undo() {
    lastKind = null;
    if (!undoStack.length) return;
    redoStack.push(snapshot());
    restore(undoStack.pop());
    changed();
  }

  function redo() {
    lastKind = null;
    if (!redoStack.length) return;
    undoStack.push(snapshot());
    restore(redoStack.pop());
    changed();
  }

  // ---- Cells ---------------------------------------------------------------------------------
  const level = () => model.levels[current];

  function setCell(l, layer, r, c, code) {
    const row = l[layer][r];
    if (c < 0 || c >= row.length || row[c] === code) return;
    l[layer][r] = row.slice(0, c) + code + row.slice(c + 1);
  }

  let tool = "paint";
  let chosen = { layer: "tiles", code: "a" };

  function apply(r, c) {
    const l = level();
    if (tool === "erase") {
      setCell(l, "tiles", r, c, "0");
      setCell(l, "monsters", r, c, "0");
      setCell(l, "pickups", r, c, "0");
    } else if (tool === "fill") {
      for (let x = 0; x < l.width; ++x) setCell(l, chosen.layer, r, x, chosen.code);
    } else {
      setCell(l, chosen.layer, r, c, chosen.code);
    }
  }

  // Rows made `width` long: tiles go on as their last column (ground stays ground), monsters
  // and pickups with none.
  function resize(l, width) {
    const fit = (row, pad) => (row.length >= width ? row.slice(0, width) : row + pad(row).repeat(width - row.length));
    l.tiles = l.tiles.map((row) => fit(row, (r) => r[r.length - 1] || "0"));
    l.monsters = l.monsters.map((row) => fit(row, () => "0"));
    l.pickups = l.pickups.map((row) => fit(row, () => "0"));
    l.width = width;
  }

  // A title as a header can carry it: one line, no '!', no blanks around it.
  const cleanTitle = (text) => text.replace(/[!\x00-\x1f\x7f]/g, "").trim();

  // ---- Drawing --------------------------------------------------------------------------------
  const sheets = {};
  const canvas = $("grid"), ctx = canvas.getContext("2d");
  let hover = null; // {r, c}
  let marked = []; // cells the checks point at in the level shown: {r, c}

  function sheetCanvas(s) {
    const c = document.createElement("canvas");
    c.width = s.width;
    c.height = s.height;
    c.getContext("2d").putImageData(new ImageData(s.rgba, s.width, s.height), 0, 0);
    return c;
  }

  // One cell's things, drawn as the game draws its scene: the tile, then a monster, then a
  // pickup on top. Pickup 8 has no picture in the game: a dashed box shows it here.
  function drawThing(g, layer, code, x, y) {
    if (layer === "tiles") {
      g.drawImage(sheets.tiles, CELL * TILE_CODES.indexOf(code), 0, CELL, CELL, x, y, CELL, CELL);
    } else if (code === "0") {
      g.strokeStyle = "#c44";
      g.lineWidth = 2;
      g.beginPath();
      g.moveTo(x + 8, y + 8);
      g.lineTo(x + 24, y + 24);
      g.moveTo(x + 24, y + 8);
      g.lineTo(x + 8, y + 24);
      g.stroke();
    } else if (layer === "monsters") {
      g.drawImage(sheets.monster, CELL * (code === "2" ? 1 : 0), 0, CELL, CELL, x, y, CELL, CELL);
    } else if (code === "8") {
      g.save();
      g.setLineDash([3, 3]);
      g.strokeStyle = "#fff";
      g.strokeRect(x + 4.5, y + 4.5, CELL - 9, CELL - 9);
      g.fillStyle = "#fff";
      g.font = "bold 12px sans-serif";
      g.fillText("8", x + 12, y + 21);
      g.restore();
    } else {
      g.drawImage(sheets.pickups, CELL * (code.charCodeAt(0) - 49), 0, CELL, CELL, x, y, CELL, CELL);
    }
  }

  function draw() {
    const l = level();
    if (!l || !sheets.tiles) return;
    if (canvas.width !== l.width * CELL) canvas.width = l.width * CELL;
    canvas.height = ROWS * CELL;
    ctx.imageSmoothingEnabled = false;
    for (let r = 0; r < ROWS; ++r)
      for (let c = 0; c < l.width; ++c) drawThing(ctx, "tiles", l.tiles[r][c], c * CELL, r * CELL);
    // Every life starts at screen (32, 384) facing right.
    ctx.drawImage(sheets.player, CELL, 0, CELL, CELL, 32, 384, CELL, CELL);
    for (const layer of ["monsters", "pickups"])
      for (let r = 0; r < ROWS; ++r)
        for (let c = 0; c < l.width; ++c)
          if (l[layer][r][c] !== "0") drawThing(ctx, layer, l[layer][r][c], c * CELL, r * CELL);
    ctx.strokeStyle = "rgba(255, 255, 255, 0.12)";
    ctx.lineWidth = 1;
    ctx.beginPath();
    for (let c = 1; c < l.width; ++c) {
      ctx.moveTo(c * CELL + 0.5, 0);
      ctx.lineTo(c * CELL + 0.5, ROWS * CELL);
    }
    for (let r = 1; r < ROWS; ++r) {
      ctx.moveTo(0, r * CELL + 0.5);
      ctx.lineTo(l.width * CELL, r * CELL + 0.5);
    }
    ctx.stroke();
    ctx.lineWidth = 2;
    ctx.strokeStyle = "#f33";
    for (const m of marked) ctx.strokeRect(m.c * CELL + 1, m.r * CELL + 1, CELL - 2, CELL - 2);
    if (hover) {
      ctx.strokeStyle = "#ff0";
      ctx.strokeRect(hover.c * CELL + 1, hover.r * CELL + 1, CELL - 2, CELL - 2);
    }
  }

  function buildPalette() {
    const groups = {
      tiles: TILE_CODES.split(""),
      monsters: ["0", "1", "2"],
      pickups: ["0", "1", "2", "3", "4", "5", "6", "7", "8"],
    };
    const names = {
      tiles: ["sky", "palm top left", "palm top", "palm top right", "palm trunk", "cloud left", "cloud right",
              "bush left", "bush", "bush right", "grass ground (solid)", "stone (solid)"],
      monsters: ["no monster", "monster facing left", "monster facing right"],
      pickups: ["no pickup", "heart", "pistol", "heavy gun", "rapid-fire gun", "pistol rounds", "heavy gun rounds",
                "rapid-fire rounds", "pickup 8 (never shown)"],
    };
    for (const layer of Object.keys(groups)) {
      groups[layer].forEach((code, i) => {
        const button = document.createElement("button");
        button.type = "button";
        button.id = "pal-" + layer + "-" + code;
        button.title = code + ": " + names[layer][i];
        const picture = document.createElement("canvas");
        picture.width = picture.height = CELL;
        const g = picture.getContext("2d");
        g.imageSmoothingEnabled = false;
        if (layer !== "tiles") drawThing(g, "tiles", "0", 0, 0);
        drawThing(g, layer, code, 0, 0);
        button.appendChild(picture);
        button.addEventListener("click", () => {
          chosen = { layer, code };
          if (tool === "erase") chooseTool("paint");
          showChosen();
        });
        $("pal-" + layer).appendChild(button);
      });
    }
    showChosen();
  }

  function showChosen() {
    for (const b of document.querySelectorAll(".palette button"))
      b.classList.toggle("on", b.id === "pal-" + chosen.layer + "-" + chosen.code);
  }

  function chooseTool(name) {
    tool = name;
    for (const b of document.querySelectorAll("button.tool")) b.classList.toggle("on", b.id === "tool-" + name);
  }

  // ---- The page around the grid -----------------------------------------------------------------
  function status(text) {
    $("status").textContent = text;
  }

  function showLevels() {
    const list = $("level-list");
    list.textContent = "";
    model.levels.forEach((l, n) => {
      const option = document.createElement("option");
      option.value = n;
      option.textContent = n + "  " + (l.title || "(no title)") + "  (" + l.width + ")";
      list.appendChild(option);
    });
    list.selectedIndex = current;
    $("level-title").value = level().title;
    $("level-width").value = level().width;
    $("level-add").disabled = model.levels.length >= MAX_LEVELS;
    $("level-remove").disabled = model.levels.length <= 1;
    $("level-up").disabled = current === 0;
    $("level-down").disabled = current === model.levels.length - 1;
    $("undo").disabled = !undoStack.length;
    $("redo").disabled = !redoStack.length;
  }

  // After every change: kept, shown, checked.
  function changed() {
    try {
      localStorage.setItem(STORE, serialize(model));
    } catch (e) {
      status("The browser would not keep the file: " + e.message);
    }
    showLevels();
    draw();
    scheduleChecks();
  }

  // ---- Checks ------------------------------------------------------------------------------------
  let quickTimer = 0, playTimer = 0, version = 0;
  const checks = $("checks");

  // Where a line:column of the saved file lies in the editor's levels: its layout is fixed.
  function cellOf(line, column) {
    const commentLines = (serialize({ comment: model.comment, levels: [] }).match(/\n/g) || []).length;
    const index = line - 1 - commentLines;
    if (index < 0) return null;
    const n = Math.floor(index / 46), within = index % 46;
    if (n >= model.levels.length) return null;
    if (within === 0) return { level: n };
    return { level: n, r: (within - 1) % ROWS, c: Math.min(column - 1, model.levels[n].width - 1) };
  }

  function showProblems(result, played) {
    const list = $("problems");
    list.textContent = "";
    marked = [];
    const lines = result.disagreement ? ["tublo-level: " + result.disagreement] : result.lines;
    for (const text of lines) {
      const li = document.createElement("li");
      li.textContent = text;
      const m = /^levels\.dat:(\d+):(\d+): /.exec(text);
      const at = m ? cellOf(+m[1], +m[2]) : null;
      if (at && at.level === current && at.r !== undefined) marked.push({ r: at.r, c: at.c });
      if (at)
        li.addEventListener("click", () => {
          if (at.level !== current) {
            current = at.level;
            showLevels();
          }
          if (at.c !== undefined) $("grid-box").scrollLeft = Math.max(0, (at.c - 5) * CELL);
          draw();
          scheduleChecks();
        });
      list.appendChild(li);
    }
    const count = lines.length === 1 ? "1 problem" : lines.length + " problems";
    $("check-state").textContent = played
      ? (lines.length ? count : "no problems")
      : count + "; playing the levels to their right ends\u2026";
    checks.dataset.state = played ? "played" : "quick";
    draw();
  }

  function scheduleChecks() {
    const mine = ++version;
    const bytes = fileBytes();
    checks.dataset.state = "changed";
    clearTimeout(quickTimer);
    quickTimer = setTimeout(async () => {
      const result = await quick.ask("check", { bytes, play: false });
      if (mine === version && checks.dataset.state === "changed") showProblems(result, false);
    }, 60);
    clearTimeout(playTimer);
    if (player) player.end();
    player = null;
    // Playing takes seconds: only once the file has been left alone for a moment.
    playTimer = setTimeout(async () => {
      const asker = (player = new Asker());
      const result = await asker.ask("check", { bytes, play: true });
      asker.end();
      if (player === asker) player = null;
      if (mine === version) showProblems(result, true);
    }, 700);
  }

  // ---- Mouse and keys on the grid -----------------------------------------------------------------
  let stroke = null; // the snapshot before the stroke under way

  function cellAt(e) {
    const box = canvas.getBoundingClientRect();
    const c = Math.floor(((e.clientX - box.left) * canvas.width) / box.width / CELL);
    const r = Math.floor(((e.clientY - box.top) * canvas.height) / box.height / CELL);
    return r >= 0 && r < ROWS && c >= 0 && c < level().width ? { r, c } : null;
  }

  function showCell(at) {
    const l = level();
    $("cell-info").textContent = at
      ? "level " + current + ", row " + at.r + ", column " + at.c + ": tile " + l.tiles[at.r][at.c] + ", monster " +
        l.monsters[at.r][at.c] + ", pickup " + l.pickups[at.r][at.c]
      : "";
  }

  canvas.addEventListener("mousedown", (e) => {
    const at = cellAt(e);
    if (!at || e.button !== 0) return;
    e.preventDefault();
    stroke = snapshot();
    apply(at.r, at.c);
    draw();
    showCell(at);
  });
  canvas.addEventListener("mousemove", (e) => {
    const at = cellAt(e);
    hover = at;
    if (stroke && at && tool !== "fill") apply(at.r, at.c);
    draw();
    showCell(at);
  });
  canvas.addEventListener("mouseleave", () => {
    hover = null;
    draw();
    showCell(null);
  });
  window.addEventListener("mouseup", () => {
    if (!stroke) return;
    const before = stroke;
    stroke = null;
    lastKind = null;
    if (remember(before)) changed();
  });

  window.addEventListener("keydown", (e) => {
    if (!$("play-box").hidden) return;
    const typing = e.target instanceof HTMLInputElement || e.target instanceof HTMLSelectElement;
    if ((e.ctrlKey || e.metaKey) && e.code === "KeyZ" && !typing) {
      e.preventDefault();
      e.shiftKey ? redo() : undo();
    } else if ((e.ctrlKey || e.metaKey) && e.code === "KeyY" && !typing) {
      e.preventDefault();
      redo();
    } else if (!typing && (e.code === "ArrowLeft" || e.code === "ArrowRight")) {
      e.preventDefault();
      $("grid-box").scrollLeft += (e.code === "ArrowLeft" ? -4 : 4) * CELL;
    }
  });

  // ---- Controls ------------------------------------------------------------------------------------
  $("tool-paint").addEventListener("click", () => chooseTool("paint"));
  $("tool-erase").addEventListener("click", () => chooseTool("erase"));
  $("tool-fill").addEventListener("click", () => chooseTool("fill"));
  $("undo").addEventListener("click", undo);
  $("redo").addEventListener("click", redo);
  $("scroll-left").addEventListener("click", () => ($("grid-box").scrollLeft -= 10 * CELL));
  $("scroll-right").addEventListener("click", () => ($("grid-box").scrollLeft += 10 * CELL));

  $("level-list").addEventListener("change", (e) => {
    current = e.target.selectedIndex;
    showLevels();
    draw();
    scheduleChecks();
  });
  $("level-title").addEventListener("change", (e) =>
    change(() => (level().title = cleanTitle(e.target.value)), "title " + current));
  $("level-width").addEventListener("change", (e) => {
    const width = Math.max(NARROWEST, Math.min(WIDEST, Math.round(+e.target.value) || level().width));
    change(() => resize(level(), width));
    showLevels();
  });
  $("level-add").addEventListener("click", async () => {
    if (model.levels.length >= MAX_LEVELS) return;
    const fresh = (await newFile(level().width)).levels[0];
    change(() => {
      model.levels.splice(current + 1, 0, fresh);
      current += 1;
    });
  });
  $("level-remove").addEventListener("click", () =>
    change(() => {
      if (model.levels.length <= 1) return;
      model.levels.splice(current, 1);
      current = Math.min(current, model.levels.length - 1);
    }));
  const move = (by) =>
    change(() => {
      const to = current + by;
      if (to < 0 || to >= model.levels.length) return;
      [model.levels[current], model.levels[to]] = [model.levels[to], model.levels[current]];
      current = to;
    });
  $("level-up").addEventListener("click", () => move(-1));
  $("level-down").addEventListener("click", () => move(1));

  $("file-new").addEventListener("click", async () => {
    const width = Math.max(NARROWEST, Math.min(WIDEST, Math.round(+$("new-width").value) || WIDEST));
    const fresh = await newFile(width);
    change(() => {
      model = fresh;
      current = 0;
    });
    status("A new file of one level " + width + " columns wide");
  });
  $("file-open").addEventListener("click", () => $("file-input").click());
  $("file-input").addEventListener("change", async (e) => {
    const file = e.target.files[0];
    e.target.value = "";
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const opened = await openBytes(bytes);
    if (!opened.levels.length) opened.levels.push((await newFile(WIDEST)).levels[0]);
    // What the file itself held, before the editor wrote it its own way.
    const was = await quick.ask("check", { bytes, play: false });
    change(() => {
      model = opened;
      current = 0;
    });
    status("Opened " + file.name + (was.lines.length ? ": " + was.lines.length + " problems as it was (see the console)" : ""));
    for (const line of was.lines) console.log(file.name + line.slice("levels.dat".length));
  });
  $("file-save").addEventListener("click", () => {
    const url = URL.createObjectURL(new Blob([fileBytes()], { type: "application/octet-stream" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = "levels.dat";
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    status("Saved levels.dat");
  });

  // ---- Play ------------------------------------------------------------------------------------------
  // The game's page in a frame, on the file as tublo --level gives it (tublo-level's own
  // start file); the frame goes when the game ends, as ESC ends it.
  const frame = $("play-frame"), playBox = $("play-box");
  let playUrl = null, watching = 0;

  async function play() {
    const started = await quick.ask("startAt", { bytes: fileBytes(), level: current });
    if (started.why) {
      status("The game cannot start at level " + current + ": " + started.why);
      return;
    }
    playUrl = URL.createObjectURL(new Blob([started.bytes], { type: "application/octet-stream" }));
    frame.onload = () => {
      frame.contentWindow.focus();
      clearInterval(watching);
      watching = setInterval(() => {
        const ended = frame.contentDocument && frame.contentDocument.getElementById("ended");
        if (ended && !ended.hidden) back();
      }, 100);
    };
    frame.src = "tublo.html?levels=" + encodeURIComponent(playUrl);
    playBox.hidden = false;
  }

  function back() {
    clearInterval(watching);
    playBox.hidden = true;
    frame.onload = null;
    frame.src = "about:blank";
    if (playUrl) URL.revokeObjectURL(playUrl);
    playUrl = null;
    canvas.focus();
  }
  $("play").addEventListener("click", play);
  $("play-back").addEventListener("click", back);

  // ---- Start -------------------------------------------------------------------------------------------
  (async () => {
    const got = await quick.ask("sheets");
    [sheets.tiles, sheets.player, sheets.monster, sheets.pickups] = got.map(sheetCanvas);
    buildPalette();
    const kept = localStorage.getItem(STORE);
    model = kept !== null ? await openBytes(encoder.encode(kept)) : await newFile(WIDEST);
    if (!model.levels.length) model = await newFile(WIDEST);
    current = 0;
    changed();
    document.body.dataset.ready = "yes";
  })();
})();
