// The page's folder as a player gets it, in headless chromium from our server: what the first
// visit costs on the wire, that the page can be installed, that after one visit it starts and
// plays with the server gone, and that a new build replaces the kept one at the next visit.
// Each check prints one line; the first failure ends the run with status 1.
//
//   node tests/web/site-test.js <build-web>
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { Browser, startServer, stop, until } = require('./cdp.js');

const [webBuild] = process.argv.slice(2);
if (!webBuild) {
  console.error('usage: site-test.js <build-web>');
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zolbarix-web-site-'));
const site = path.join(work, 'site');
const MAX_TRANSFER = 0.6 * 1024 * 1024;

function check(ok, what, detail = '') {
  if (!ok) throw new Error(what + (detail ? ': ' + detail : ''));
  console.log('web site: ok: ' + what + (detail ? ' (' + detail + ')' : ''));
}

// The page's requests of one navigation: url -> {bytes on the wire, Content-Encoding, from the worker}.
function watchRequests(page) {
  const seen = new Map(), urls = new Map();
  page.browser.on((m) => {
    if (m.sessionId !== page.sessionId) return;
    if (m.method === 'Network.responseReceived') {
      const headers = Object.fromEntries(Object.entries(m.params.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
      urls.set(m.params.requestId, m.params.response.url);
      seen.set(m.params.response.url, { bytes: 0, done: false, encoding: headers['content-encoding'] || '',
                                        worker: !!m.params.response.fromServiceWorker });
    }
    if (m.method === 'Network.loadingFinished' && urls.has(m.params.requestId)) {
      Object.assign(seen.get(urls.get(m.params.requestId)), { bytes: m.params.encodedDataLength, done: true });
    }
  });
  return seen;
}

// The game runs: its first picture, then Space starts play and the pictures go on.
async function plays(page, what) {
  await page.waitFor('window.zolbarixFirstPicture', 'the first picture ' + what, 30000);
  await page.evaluate(`document.getElementById('screen').focus()`);
  await page.press('Space', ' ', 32);
  const before = await page.evaluate('window.zolbarixPresents');
  const started = Date.now();
  // However slow the machine, ten pictures come; the bound only decides that they never do.
  await page.waitFor(`window.zolbarixPresents > ${before + 10}`, 'ten pictures after Space ' + what, 30000).catch(() => {});
  const after = await page.evaluate('window.zolbarixPresents');
  const status = await page.evaluate(`document.getElementById('status-text').textContent`);
  return { ok: after > before + 10 && status.startsWith('Running'),
           detail: `${after - before} pictures in ${((Date.now() - started) / 1000).toFixed(1)} s; ${status}` };
}

async function reload(page) {
  const loaded = page.nextEvent('Page.loadEventFired');
  await page.send('Page.reload', {});
  await loaded;
}

// What the kept build holds: the cache names and the start of its index.html.
const kept = `(async () => {
  const names = (await caches.keys()).filter((n) => n.startsWith('zolbarix-'));
  const cache = names.length === 1 ? await caches.open(names[0]) : null;
  const index = cache ? await cache.match('index.html') : null;
  return { names, files: cache ? (await cache.keys()).length : 0, index: index ? await index.text() : '' };
})()`;

async function main() {
  fs.cpSync(path.join(webBuild, 'site'), site, { recursive: true });
  const files = /const FILES = \[(.*)\];/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1].split(',').length;
  let { server, url } = await startServer(site);
  const port = /:(\d+)\//.exec(url)[1];
  const browser = await Browser.launch({ width: 1200, height: 900 });
  try {
    const page = await browser.newPage();
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Network.enable');
    await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });

    // The first visit on a fresh profile: the compressed copies, at most 0.6 MB in all.
    const requests = watchRequests(page);
    await page.navigate(url);
    await page.waitFor('window.zolbarixFirstPicture', 'the first picture');
    // Every response of the visit has come whole, the program's among them.
    await until(() => requests.has(url + 'zolbarix-page.wasm') && [...requests.values()].every((r) => r.done),
                'every response of the first visit loaded');
    let total = 0;
    for (const r of requests.values()) total += r.bytes;
    const wasm = requests.get(url + 'zolbarix-page.wasm') || {};
    check(total <= MAX_TRANSFER && wasm.encoding === 'br',
          'the first visit takes at most 0.6 MB on the wire, the program brotli-compressed',
          `${(total / 1048576).toFixed(3)} MB in ${requests.size} files; the program ${wasm.bytes} bytes, ${wasm.encoding || 'plain'}`);

    // Installable: a manifest with its icons and a service worker that controls the page.
    await page.waitFor(`navigator.serviceWorker.controller !== null`, 'the service worker', 30000);
    const { errors } = await page.send('Page.getAppManifest');
    const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
    check(errors.length === 0 && installabilityErrors.length === 0, 'the page can be installed as an app',
          JSON.stringify(errors.concat(installabilityErrors)));
    const first = await page.waitFor(`(async () => { const k = await ${kept}; return k.files === ${files} && k; })()`,
                                     'the build kept whole', 30000);
    check(first.names.length === 1, 'one visit keeps the whole build in one cache', first.names.join(' ') + `, ${first.files} files`);

    // The server gone: the page starts from what was kept, and plays.
    await stop(server);
    await reload(page);
    const offline = await plays(page, 'with the server gone');
    check(offline.ok, 'with the network gone the page starts and plays', offline.detail);

    // A new build on the same address: the next visit is the new page, and the kept build is
    // replaced whole by the new one (no cache of the old build beside it).
    const marker = '<meta name="zolbarix-test" content="the second build">';
    const index = fs.readFileSync(path.join(site, 'index.html'), 'utf8').replace('<head>', '<head>\n' + marker);
    fs.writeFileSync(path.join(site, 'index.html'), index);
    fs.writeFileSync(path.join(site, 'index.html.gz'), zlib.gzipSync(index, { level: 9 }));
    fs.writeFileSync(path.join(site, 'index.html.br'), zlib.brotliCompressSync(index));
    const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8').replace(/const BUILD = '[^']*'/, "const BUILD = 'second'");
    fs.writeFileSync(path.join(site, 'sw.js'), worker);
    for (const f of ['sw.js.gz', 'sw.js.br']) fs.rmSync(path.join(site, f), { force: true });
    ({ server } = await startServer(site, port));
    await reload(page);
    const now = await page.evaluate(`document.querySelector('meta[name="zolbarix-test"]') !== null`);
    check(now, 'the visit after a new build shows the new page');
    const second = await page.waitFor(`(async () => { const k = await ${kept};
      return k.names.join() === 'zolbarix-second' && k.files === ${files} && k; })()`, 'the new build kept', 30000);
    check(second.index.includes(marker), 'the new build replaces the kept one whole', second.names.join(' '));
    await stop(server);
    await reload(page);
    const offlineAgain = await plays(page, 'of the new build with the server gone');
    const newPage = await page.evaluate(`document.querySelector('meta[name="zolbarix-test"]') !== null`);
    check(offlineAgain.ok && newPage, 'and without the network the new build is the one that starts', offlineAgain.detail);
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().then(() => process.exit(0), (e) => {
  console.error('web site: FAILED: ' + e.message);
  process.exit(1);
});
