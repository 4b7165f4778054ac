// The on-screen pad for phones and tablets, shown from the start on a touch screen or at the
// first touch: walk, jump, fire and the weapon (1, 2, 3 in turn) in the lower corners;
// pause, music, restart, quit (held) and full screen in the upper ones, in the picture's
// margins or over its edges. Every finger counts; a tap on the picture is SPACE. Touches
// never scroll, zoom or select, and the first one starts the sound.
(function () {
  const T = Module.tubloPage, P = Module.tubloPause;
  const pad = document.getElementById("pad"), button = document.getElementById("fullscreen");
  const down = new Uint8Array(256);
  T.sources.push(down);
  const kQuitHoldMs = 600; // quit is ESC once held this long: a stray touch ends no game
  const keys = [
    { id: "left", label: "\u25c0", vk: 0x25, big: true, title: "Walk left" },
    { id: "right", label: "\u25b6", vk: 0x27, big: true, title: "Walk right" },
    { id: "jump", label: "\u25b2", vk: 0x26, big: true, title: "Jump" },
    { id: "fire", label: "Fire", vk: 0x20, big: true, title: "Fire" },
    { id: "weapon", label: "Gun", kind: "weapon", big: true, title: "Next weapon" },
    { id: "pause", label: "\u275a\u275a", kind: "pause", title: "Pause" },
    { id: "music", label: "\u266a", kind: "music", title: "Music on and off" },
    { id: "restart", label: "R", vk: 0x52, title: "Restart the level" },
    { id: "quit", label: "\u2715", kind: "quit", title: "Quit (hold)" },
    { id: "fullscreen", element: button, kind: "fullscreen" },
  ];
  for (const key of keys) {
    key.held = false;
    key.box = [0, 0, 0, 0]; // where a finger presses it: left, top, right, bottom
    if (key.element) continue;
    key.element = document.createElement("div");
    key.element.className = "pad-key" + (key.big ? "" : " small");
    key.element.textContent = key.label;
    key.element.title = key.title;
    key.element.dataset.key = key.id;
    pad.appendChild(key.element);
  }
  const byId = (id) => keys.find((key) => key.id === id);
  let musicOn = true;

  // ---- Layout -------------------------------------------------------------------------
  // One layout for both orientations: the corners are in the side margins of a landscape
  // phone and in the margins above and below the picture of a portrait one. Keys shrink to
  // fit a margin while they stay a thumb's size.
  function place(key, x, y, size, gap) {
    const s = key.element.style;
    s.left = x + "px";
    s.top = y + "px";
    s.width = s.height = size + "px";
    key.box = [x - gap / 2, y - gap / 2, x + size + gap / 2, y + size + gap / 2];
  }
  T.layouts.push((picture, width, height) => {
    if (!T.padShown) return false;
    let big = Math.max(40, Math.min(76, Math.round(Math.min(width, height) * 0.16)));
    const gap = Math.max(4, Math.round(big * 0.12));
    const margin = height > width ? height - picture.bottom : picture.left;
    const fit = Math.floor((margin - 3 * gap) / 2);
    if (fit >= 40 && fit < big) big = fit;
    const small = Math.round(big * 0.7);
    const low = height - gap - big, high = height - 2 * gap - 2 * big;
    place(byId("left"), gap, low, big, gap);
    place(byId("right"), 2 * gap + big, low, big, gap);
    place(byId("jump"), width - gap - big, low, big, gap);
    place(byId("fire"), width - 2 * gap - 2 * big, low, big, gap);
    place(byId("weapon"), width - 2 * gap - 2 * big, high, big, gap);
    place(byId("pause"), gap, gap, small, gap);
    place(byId("music"), 2 * gap + small, gap, small, gap);
    place(byId("quit"), width - gap - small, gap, small, gap);
    place(byId("restart"), width - 2 * gap - 2 * small, gap, small, gap);
    place(byId("fullscreen"), width - gap - small, 2 * gap + small, small, gap);
    button.classList.add("on-pad");
    button.hidden = !document.fullscreenEnabled;
    return true;
  });

  function show() {
    if (T.padShown) return;
    T.padShown = true;
    pad.hidden = false;
    T.layout();
  }

  // ---- Fingers ---------------------------------------------------------------------------
  function keyAt(x, y) {
    for (const key of keys) {
      const b = key.box;
      if (x >= b[0] && x < b[2] && y >= b[1] && y < b[3]) return key;
    }
    return null;
  }

  function hold(vk) {
    down[vk] = 1;
    T.pressed[vk] = 1; // a touch shorter than a frame still counts
  }

  function press(key) {
    key.held = true;
    key.element.classList.add("held");
    if (!T.windowOpen) return;
    switch (key.kind) {
      case "weapon":
        key.vk = T.stepWeapon(1);
        hold(key.vk);
        break;
      case "pause":
        P.set("byKey", !P.byKey);
        break;
      case "music": // N stops the music, M plays it from the start
        key.vk = musicOn ? 0x4e : 0x4d;
        musicOn = !musicOn;
        key.element.style.textDecoration = musicOn ? "" : "line-through";
        hold(key.vk);
        break;
      case "quit":
        key.timer = setTimeout(() => key.held && hold(0x1b), kQuitHoldMs);
        break;
      case "fullscreen":
        break;
      default:
        hold(key.vk);
    }
  }

  // `lifted` when a finger left the screen: full screen may be asked for only then.
  function release(key, lifted) {
    key.held = false;
    key.element.classList.remove("held");
    if (key.kind === "quit") {
      clearTimeout(key.timer);
      down[0x1b] = 0;
    } else if (key.kind === "fullscreen") {
      if (lifted) T.toggleFullscreen();
    } else if (key.vk) {
      down[key.vk] = 0;
    }
  }

  function onPicture(touch) {
    const r = T.canvas.getBoundingClientRect();
    return touch.clientX >= r.left && touch.clientX < r.right && touch.clientY >= r.top && touch.clientY < r.bottom;
  }

  function onTouch(e) {
    Module.tubloAudio.resume(); // browsers start sound only once the player does something
    show();
    // The message box's OK and the text of a failure work as touches always do.
    if (e.target.closest && e.target.closest("#box, #failed")) return;
    if (e.cancelable) e.preventDefault();
    if (e.type === "touchstart" && T.windowOpen) {
      for (const touch of e.changedTouches)
        if (!keyAt(touch.clientX, touch.clientY) && onPicture(touch)) T.pressed[0x20] = 1;
    }
    for (const key of keys) key.touched = false;
    for (const touch of e.touches) {
      const key = keyAt(touch.clientX, touch.clientY);
      if (key) key.touched = true;
    }
    for (const key of keys) {
      if (key.touched && !key.held) press(key);
      else if (!key.touched && key.held) release(key, e.type === "touchend");
    }
  }
  for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"])
    document.addEventListener(type, onTouch, { passive: false });

  if (navigator.maxTouchPoints > 0 && window.matchMedia && matchMedia("(pointer: coarse)").matches) show();
})();
