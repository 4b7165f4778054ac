// Keeps the game for play without a network: registers sw.js, which caches the build's
// files, once the page has loaded. The music and tublo.wav are kept when first fetched;
// on the first visit the page may fetch them before sw.js has taken it over, so each file
// the page got straight from the server is named to sw.js, which keeps it if it is one
// of the build's. Nothing happens on a page opened as a file or without service workers.
(function () {
  if (!("serviceWorker" in navigator) || location.protocol === "file:") return;
  window.addEventListener("load", () => {
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn("Tublo: no offline copy:", e.message));
  });
  if (!window.PerformanceObserver) return;
  navigator.serviceWorker.ready.then((registration) => {
    const handOver = (entries) => {
      for (const entry of entries) {
        // workerStart is 0 for what did not pass through the service worker.
        if (entry.workerStart === 0 && entry.name.startsWith(location.origin + "/") && registration.active)
          registration.active.postMessage({ keep: entry.name });
      }
    };
    new PerformanceObserver((list) => handOver(list.getEntries())).observe({ type: "resource", buffered: true });
  });
})();
