// The service worker that keeps the game for offline play. scripts/web.sh writes the build's id and
// its files (each with its SHA-256) in place of the two lines below, so that a new build is a new
// worker: it installs beside the one in use, fetching every file of its build and checking each
// against its sum, and takes over only once no page of the old build is open. A page is served by
// one build's files only, old or new, never a mix; a build that cannot be fetched whole (a server
// changing under it) is not installed, and the old one stays.
var Build = 'unbuilt';
var Files = {};

var CachePrefix = 'barnstorm-';
var CacheName = CachePrefix + Build;

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CacheName).then(function (cache) {
    return Promise.all(Object.keys(Files).map(function (file) {
      // Past the browser's own cache: the files as the server has them now.
      return fetch(new Request(file, { cache: 'no-cache' })).then(function (response) {
        if (!response.ok) throw new Error(file + ': ' + response.status);
        return response.clone().arrayBuffer().then(function (bytes) {
          return crypto.subtle.digest('SHA-256', bytes);
        }).then(function (sum) {
          if (hex(sum) !== Files[file]) throw new Error(file + ' is not of build ' + Build);
          return cache.put(file, response);
        });
      });
    })).catch(function (error) {
      return caches.delete(CacheName).then(function () { throw error; });
    });
  }));
});

// The old builds' files go once this one serves the pages.
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf(CachePrefix) === 0 && name !== CacheName;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The build's files from its cache (the page whatever its address says after the '?'); anything
// else (a replay served beside the page) from the network.
self.addEventListener('fetch', function (event) {
  var url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  var scope = new URL(self.registration.scope);
  var file = url.pathname.slice(scope.pathname.length);
  if (event.request.mode === 'navigate' && file === '') file = 'index.html';
  if (!Object.prototype.hasOwnProperty.call(Files, file)) return;
  event.respondWith(caches.open(CacheName).then(function (cache) {
    return cache.match(file).then(function (response) { return response || fetch(event.request); });
  }));
});
