// The score server's page in Debian's chromium, headless: a verified run whose player's name holds
// markup is shown as text in the hall of fame, and its "watch" link opens the browser build
// (served by the same server from --web-root, the page's folder build-web/site/) playing that run.
// The browser build's own hall of fame, served so, has a Submit button beside each ranked run: it
// asks the player's name once, posts the run and shows the server's verdict.
//
//   node tests/web/server-page-test.js <zolbarix-server> <build-web> <replay> <another replay>
'use strict';

const { execFileSync, spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Browser, sleep } = require('./cdp.js');

const [serverProgram, webBuild, replayFile, keptFile] = process.argv.slice(2);
if (!serverProgram || !webBuild || !replayFile || !keptFile) {
  console.error('usage: server-page-test.js <zolbarix-server> <build-web> <replay> <another replay>');
  process.exit(2);
}
const NAME = '<script>alert(1)';

function check(ok, what, detail = '') {
  if (!ok) throw new Error(what + (detail ? ': ' + detail : ''));
  console.log('server page: ok: ' + what + (detail ? ' (' + detail + ')' : ''));
}

// The server on a free port, in a folder of its own (the user nobody's when we are root).
async function startServer(work) {
  const args = ['--db', path.join(work, 'scores.db'), '--port', '0', '--web-root', path.join(webBuild, 'site'), '--work-dir', work];
  if (process.getuid() === 0) {
    const nobody = Number(execFileSync('id', ['-u', 'nobody']).toString());
    fs.chownSync(work, nobody, nobody);
    args.push('--user', 'nobody');
  }
  const child = spawn(serverProgram, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  const port = await new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      out += d.toString();
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(out);
      if (m) resolve(Number(m[1]));
    });
    child.on('exit', (code) => reject(new Error('the server ended with status ' + code)));
  });
  return { child, base: 'http://127.0.0.1:' + port };
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zolbarix-server-page-'));
  fs.chmodSync(work, 0o755);
  const { child, base } = await startServer(work);
  const browser = await Browser.launch({ width: 1400, height: 1100 });
  let dialogs = 0;
  try {
    const sent = await fetch(base + '/api/runs?name=' + encodeURIComponent(NAME), {
      method: 'POST', body: fs.readFileSync(replayFile), headers: { 'Content-Type': 'application/octet-stream' } });
    check(sent.status === 202, 'the run is taken', String(sent.status));
    const { id } = await sent.json();
    let state = 'queued';
    for (let i = 0; i < 600 && state === 'queued'; ++i) {
      state = (await (await fetch(base + '/api/runs/' + id)).json()).state;
      if (state === 'queued') await sleep(100);
    }
    check(state === 'verified', 'the run is verified', state);

    const page = await browser.newPage();
    browser.on((m) => {
      if (m.method === 'Page.javascriptDialogOpening') ++dialogs;
    });
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    await page.navigate(base + '/');
    const shown = await page.evaluate(`(() => ({
      name: document.querySelector('td.name') && document.querySelector('td.name').textContent,
      scripts: document.scripts.length,
      watch: document.querySelector('a.watch') && document.querySelector('a.watch').getAttribute('href'),
    }))()`);
    check(shown.name === NAME, 'the name is shown as text', JSON.stringify(shown.name));
    check(shown.scripts === 0 && dialogs === 0, 'nothing of the name runs');
    check(shown.watch === '/play/index.html?replay=/api/runs/' + id + '/replay', 'the watch link', shown.watch);

    await page.evaluate(`document.querySelector('a.watch').click()`);
    await page.waitFor(`document.getElementById('status') && /run ${id} of the hall of fame/.test(document.getElementById('status').textContent)`,
                       'the page playing the run', 60000);
    const presents = await page.waitFor('window.zolbarixPresents > 60 && window.zolbarixPresents', 'pictures of the run', 60000);
    check(true, 'the watch link plays the run in the page', presents + ' pictures');

    // A run kept in the player's folder, as keep-runs leaves it, and the page's hall of fame.
    await page.navigate(base + '/play/index.html');
    await page.waitFor('window.zolbarixPresents > 0', 'the game in the page', 60000);
    const kept = '20270104-210858.zxr';
    const bytes = JSON.stringify(Array.from(fs.readFileSync(keptFile)));
    await page.evaluate(`(async () => {
      if (!module.FS.analyzePath(FOLDER + '/runs').exists) module.FS.mkdir(FOLDER + '/runs');
      await writeFile('runs/${kept}', new Uint8Array(${bytes}));
    })()`);
    let asked = 0;
    browser.on((m) => {
      if (m.method !== 'Page.javascriptDialogOpening' || m.sessionId !== page.sessionId) return;
      ++asked;
      page.send('Page.handleJavaScriptDialog', { accept: true, promptText: 'Bea' });
    });
    const submitButtons = `document.querySelectorAll('#hall-text button.submit').length`;
    await page.evaluate(`document.getElementById('hall').click()`);
    await page.waitFor(`!document.getElementById('hall-box').hidden && ${submitButtons}`, 'the hall with its buttons', 120000);
    const line = await page.evaluate(`document.querySelector('#hall-text button.submit').previousSibling.textContent`);
    check(line.trimEnd().endsWith('runs/' + kept), 'a Submit button beside the kept run', line.trim());
    await page.evaluate(`setTimeout(() => document.querySelector('#hall-text button.submit').click(), 0)`);
    const verdict = await page.waitFor(`(() => {
      const v = document.querySelector('#hall-text .verdict').textContent;
      return /verified|rejected|not /.test(v) && v;
    })()`, 'the verdict in the page', 120000);
    check(/^run \d+ verified: score \d+, /.test(verdict), 'the verdict is shown', verdict);
    check(asked === 1 && (await page.evaluate(`localStorage.getItem('zolbarix-name')`)) === 'Bea',
          'the name is asked once and kept by the browser');
    const boards = await (await fetch(base + '/api/boards')).json();
    const mine = boards.boards.flatMap((b) => b.games).filter((g) => g.name === 'Bea');
    check(mine.length >= 1, 'the run is on the server\'s board under the name', JSON.stringify(mine[0]));
  } finally {
    await browser.close();
    child.kill('SIGTERM');
    await new Promise((r) => child.on('exit', r));
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error('server page: FAILED: ' + e.message);
  process.exit(1);
});
