// Gamepads in the browser through the Gamepad API, mapped as the desktop's (sdl_gamepad.cpp):
// D-pad and left stick LEFT/RIGHT, A UP (jump), X and B SPACE, Y R, Back and Start ESC, the
// shoulders the previous/next weapon key in turn, Start alone the pause. Pads come and go at
// any time; they are read just before each frame is made (page.js's waitForSlot) and at
// every animation frame besides, so Start is seen in a pause too.
(function () {
  const T = Module.tubloPage, P = Module.tubloPause;
  const kDeadZone = 8000 / 32767; // a resting stick never walks
  // Standard-mapping button numbers.
  const A = 0, B = 1, X = 2, Y = 3, LB = 4, RB = 5, BACK = 8, START = 9, LEFT = 14, RIGHT = 15;
  const kButtons = [A, B, X, Y, LB, RB, BACK, START, LEFT, RIGHT];
  const down = new Uint8Array(256), next = new Uint8Array(256);
  T.sources.push(down);
  const was = []; // per pad: the buttons held at the last poll
  let startToggled = false; // Start, held, toggled the pause
  let weaponKey = 0; // the weapon key a shoulder holds down, 0 when none
  let looping = false;

  const held = (pad, i) => {
    const b = pad.buttons[i];
    return !!b && (typeof b === "object" ? b.pressed : b === 1);
  };

  const press = (vk) => { next[vk] = 1; };

  // Reads every pad into the pad's key table; true while any is connected.
  function poll() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    next.fill(0);
    let any = false, shoulder = false;
    for (let n = 0; n < pads.length; ++n) {
      const pad = pads[n];
      if (!pad || pad.connected === false) {
        was[n] = 0;
        continue;
      }
      any = true;
      let now = 0;
      for (let k = 0; k < kButtons.length; ++k) if (held(pad, kButtons[k])) now |= 1 << kButtons[k];
      const before = was[n] || 0, went = now & ~before;
      was[n] = now;
      if (!T.windowOpen) continue;
      const x = pad.axes && pad.axes.length ? pad.axes[0] : 0;
      if (now & (1 << LEFT) || x < -kDeadZone) press(0x25);
      if (now & (1 << RIGHT) || x > kDeadZone) press(0x27);
      if (now & (1 << A)) press(0x26);
      if (now & (1 << X | 1 << B)) press(0x20);
      if (now & (1 << Y)) press(0x52);
      if ((now & (1 << BACK)) && (now & (1 << START))) press(0x1b);
      if (went & (1 << RB)) weaponKey = T.stepWeapon(1), T.pressed[weaponKey] = 1;
      if (went & (1 << LB)) weaponKey = T.stepWeapon(-1), T.pressed[weaponKey] = 1;
      if (now & (1 << LB | 1 << RB)) shoulder = true;
      // Start pressed alone toggles the pause, as on the desktop; with Back already held it
      // is half of ESC, and Back pressed while Start is held takes back Start's toggle, so
      // the game is running to see ESC.
      if (went & (1 << START) && !(now & (1 << BACK))) {
        P.set("byKey", !P.byKey);
        startToggled = true;
      } else if (went & (1 << BACK) && now & (1 << START) && startToggled) {
        P.set("byKey", !P.byKey);
        startToggled = false;
      }
      if (!(now & (1 << START))) startToggled = false;
      if (went) Module.tubloAudio.resume();
    }
    if (shoulder && weaponKey) next[weaponKey] = 1;
    else weaponKey = 0;
    for (let vk = 0; vk < 256; ++vk) if (next[vk] && !down[vk]) T.pressed[vk] = 1;
    down.set(next);
    return any;
  }

  function loop() {
    if (!poll()) {
      looping = false;
      return;
    }
    requestAnimationFrame(loop);
  }
  function start() {
    if (looping) return;
    looping = true;
    requestAnimationFrame(loop);
  }
  T.pollPads = () => {
    if (looping) poll();
  };
  window.addEventListener("gamepadconnected", start);
  window.addEventListener("gamepaddisconnected", () => poll());
  if (navigator.getGamepads) start(); // pads the browser already showed this page
})();
