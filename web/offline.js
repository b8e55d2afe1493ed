// The offline cache: every file of the game is kept after it is fetched, so the game starts
// from the home screen without a network. Online, the network comes first (a new build is
// taken as soon as it is served); offline, the kept copy answers. The network sends the files
// compressed; what is kept is what the browser decoded, with the headers that describe the
// compressed copy (its encoding and length) left out, so a kept file reads as itself.
const CACHE = 'skybus-v2';
const FILES = ['./', './index.html', './skybus.js', './skybus.wasm', './skybus.data', './skybus-rest.data',
               './manifest.webmanifest', './icon.svg'];
const LEAVE_OUT = ['content-encoding', 'content-length', 'transfer-encoding'];

async function decoded(response) {
  const headers = new Headers();
  response.headers.forEach((value, name) => { if (!LEAVE_OUT.includes(name)) headers.set(name, value); });
  const body = await response.arrayBuffer();
  return new Response(body, { status: response.status, statusText: response.statusText, headers });
}

async function keep(cache, request, response) {
  await cache.put(request, await decoded(response));
}

self.addEventListener('install', (e) => {
  e.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await Promise.all(FILES.map(async (f) => {
      const r = await fetch(f, { cache: 'no-cache' });
      if (r.ok) await keep(cache, f, r);
    }));
    await self.skipWaiting();
  })());
});
self.addEventListener('activate', (e) => {
  e.waitUntil((async () => {
    for (const name of await caches.keys()) if (name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  e.respondWith(fetch(e.request).then((r) => {
    if (r.ok) {
      const copy = r.clone();
      e.waitUntil(caches.open(CACHE).then((c) => keep(c, e.request, copy)).catch(() => {}));
    }
    return r;
  }).catch(async () => {
    const kept = await caches.match(e.request, { ignoreSearch: true });
    return kept || Response.error();
  }));
});
