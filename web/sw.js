// The page's service worker: it keeps one whole build of the page's files, so that after one
// visit the page starts and plays without the network. The site's script (scripts/web-site.sh)
// writes the build's digest and its files into the two names below.
//
// One build at a time, never a mix: the cache is named by the digest of every file, filled
// whole at the install (a file missing and nothing changes), and the older builds' caches go
// when it takes over. A page is always served from one place: with the network there, the
// server's files (so a new build is the one a visit gets at once, and its worker installs the
// new cache beside it); without, the cache. Every file a page asks for comes from where its
// document came from, never the one from the network and the other from the cache.
'use strict';

const BUILD = '@BUILD@';
const FILES = @FILES@;
const CACHE = 'zolbarix-' + BUILD;
const fromCache = new Set(); // the pages whose document came from the cache

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past the browser's own cache: the server's files of this build.
    await cache.addAll(FILES.map((name) => new Request(name, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    // The page's document asked of the network while the worker starts, not after.
    if (self.registration.navigationPreload) await self.registration.navigationPreload.enable();
    for (const name of await caches.keys()) {
      if (name.startsWith('zolbarix-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The file of the cache a request stands for: the page's folder itself is its index.html.
function cachedName(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  return FILES.includes(name) ? name : null;
}

async function fromTheCache(name) {
  const cache = await caches.open(CACHE);
  return cache.match(name, { ignoreSearch: true });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const name = cachedName(new URL(request.url));
  if (!name) return;
  if (request.mode === 'navigate') {
    const client = event.resultingClientId;
    event.respondWith((async () => {
      try {
        const response = (await event.preloadResponse) || (await fetch(request));
        fromCache.delete(client);
        return response;
      } catch (e) {
        const cached = await fromTheCache(name);
        if (!cached) throw e;
        fromCache.add(client);
        return cached;
      }
    })());
    return;
  }
  if (!fromCache.has(event.clientId)) return; // the network's page: the network's files
  event.respondWith((async () => (await fromTheCache(name)) || fetch(request))());
});
