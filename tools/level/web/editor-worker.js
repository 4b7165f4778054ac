// A worker of the level editor: tublo-level compiled for the web (tublo-level.js, built by
// scripts/build-editor.sh), asked by the page (editor.js) with {id, op, ...} and answering
// {id, result}. Its checks are tublo-level's own C++, run with the game's code; a check that
// plays the levels takes seconds, so the page runs it in a worker of its own and ends that
// worker when the level changes under it.
/* global createTubloLevel */
importScripts("tublo-level.js");
const ready = createTubloLevel();

// Calls `f(pointer, length)` with `bytes` copied into the module's memory.
function withBytes(M, bytes, f) {
  const at = M._malloc(Math.max(1, bytes.length));
  M.HEAPU8.set(bytes, at);
  try {
    return f(at, bytes.length);
  } finally {
    M._free(at);
  }
}

const ops = {
  check(M, m) {
    return JSON.parse(M.UTF8ToString(withBytes(M, m.bytes, (at, n) => M._tl_check(at, n, m.play ? 1 : 0))));
  },
  open(M, m) {
    return JSON.parse(M.UTF8ToString(withBytes(M, m.bytes, (at, n) => M._tl_open(at, n))));
  },
  // The file that starts the game at a level (tublo --level), or the reason it cannot.
  startAt(M, m) {
    return withBytes(M, m.bytes, (at, n) => {
      const started = M._tl_start_at(at, n, m.level);
      if (!started) return { why: M.UTF8ToString(M._tl_why()) };
      return { bytes: M.HEAPU8.slice(started, started + M._tl_size()) };
    });
  },
  newFile(M, m) {
    return M.UTF8ToString(M._tl_new(m.width));
  },
  // The four sheets (tiles, player, monster, pickups) as RGBA, black see-through but in the tiles.
  sheets(M) {
    const out = [];
    for (let which = 0; which < 4; ++which) {
      const at = M._tl_sheet(which) >> 2;
      const w = M._tl_sheet_width(), h = M._tl_sheet_height();
      const rgba = new Uint8ClampedArray(4 * w * h);
      for (let i = 0; i < w * h; ++i) {
        const p = M.HEAPU32[at + i];
        rgba[4 * i] = (p >> 16) & 255;
        rgba[4 * i + 1] = (p >> 8) & 255;
        rgba[4 * i + 2] = p & 255;
        rgba[4 * i + 3] = which > 0 && (p & 0xffffff) === 0 ? 0 : 255;
      }
      out.push({ width: w, height: h, rgba });
    }
    return out;
  },
};

onmessage = async (e) => {
  const M = await ready;
  const m = e.data;
  postMessage({ id: m.id, result: ops[m.op](M, m) });
};
