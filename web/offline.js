// The offline cache: every file of the game is kept after it is fetched, so the game starts
// from the home screen without a network. Online, the network comes first (a new build is
// taken as soon as it is served); offline, the kept copy answers.
const CACHE = 'skybus-v1';
const FILES = ['./', './index.html', './skybus.js', './skybus.wasm', './skybus.data', './manifest.webmanifest',
               './icon.svg'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => { e.waitUntil(self.clients.claim()); });
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  e.respondWith(fetch(e.request).then((r) => {
    if (r.ok) {
      const copy = r.clone();
      caches.open(CACHE).then((c) => c.put(e.request, copy));
    }
    return r;
  }).catch(() => caches.match(e.request, { ignoreSearch: true })));
});
