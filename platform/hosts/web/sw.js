// Tublo's offline copy: a service worker that caches the build's files when it installs and
// answers the page from that cache, so a later visit plays without a network; the MIDI
// synthesiser, the SoundFont and tublo.wav are kept once fetched. The cache is named after
// the build's hash, written below by scripts/build-web.sh: a new build installs a new cache
// and removes the old. Other files (a ?levels=URL or ?ini=URL) go to the server.
const kVersion = "unbuilt"; // the build's hash
const kFiles = []; // cached when this worker installs
const kLater = []; // cached when first fetched
const kCache = "tublo-" + kVersion;

// A URL's path within the build, or null when it is not one of the build's files. Any
// query on the page itself (tublo.html?levels=...) is the same page.
function buildFile(url) {
  const scope = new URL(self.registration.scope);
  const u = new URL(url);
  if (u.origin !== scope.origin || !u.pathname.startsWith(scope.pathname)) return null;
  const name = u.pathname.slice(scope.pathname.length);
  if (name === "tublo.html" || kFiles.includes(name) && !u.search || kLater.includes(name) && !u.search)
    return name;
  return null;
}

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("tublo-") && n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// Fetched from the server and, for a file kept when first fetched, put in the cache.
async function fetchAndKeep(cache, name, request) {
  const response = await fetch(request);
  if (response.ok && response.status === 200 && kLater.includes(name)) await cache.put(name, response.clone());
  return response;
}

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  const name = buildFile(event.request.url);
  if (!name) return;
  event.respondWith(caches.open(kCache).then(async (cache) => {
    const kept = await cache.match(name);
    return kept || fetchAndKeep(cache, name, name === "tublo.html" ? name : event.request);
  }));
});

// The page names a file it fetched before this worker took it over: kept if it is one of
// those kept when first fetched (fetched once more, from the HTTP cache where it can be).
self.addEventListener("message", (event) => {
  const name = event.data && typeof event.data.keep === "string" ? buildFile(event.data.keep) : null;
  if (!name || !kLater.includes(name)) return;
  event.waitUntil(caches.open(kCache).then(async (cache) => {
    if (!(await cache.match(name))) await fetchAndKeep(cache, name, name);
  }).catch(() => {}));
});
