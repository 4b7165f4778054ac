// Where the full-screen button goes: the bottom-right corner when the window leaves room
// for it beside or below the picture; hidden where there is none, so it never covers the
// picture (Alt+Enter and a double click switch as well), and where the page cannot go full
// screen (an iPhone's browser). With the touch pad up, the pad places it among its keys
// (touch.js). Laid out again whenever the window's size or the full-screen state changes.
(function () {
  const T = Module.tubloPage;
  const screenBox = document.getElementById("screen"), button = document.getElementById("fullscreen");
  const kSize = 28, kGap = 6;
  T.layouts = []; // (picture, width, height) => true when it placed the button itself

  T.layout = function () {
    const picture = T.canvas.getBoundingClientRect();
    const width = screenBox.clientWidth, height = screenBox.clientHeight;
    let placed = false;
    for (const layout of T.layouts) placed = layout(picture, width, height) || placed;
    if (placed) return;
    button.classList.remove("on-pad");
    button.style.width = button.style.height = "";
    const room = Math.max(width - picture.right, height - picture.bottom);
    button.hidden = room < kSize + 2 * kGap || !document.fullscreenEnabled;
    button.style.left = width - kGap - kSize + "px";
    button.style.top = height - kGap - kSize + "px";
  };
  window.addEventListener("resize", T.layout);
  document.addEventListener("fullscreenchange", T.layout);
  T.layout();
})();
