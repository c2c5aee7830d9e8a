// The page in Debian's chromium, headless, driven over the DevTools protocol (cdp.js), against
// our own server on 127.0.0.1. Each check prints one line; the first failure ends the run with
// status 1.
//
//   node tests/web/browser-test.js <build-web> <titleframe> [<screenshot.png>]
//
// titleframe is the native tool that draws the picture the off-screen platform shows after a
// number of pictures: the page is held after as many (window.zolbarixHoldAt) and its canvas
// compared with it. The texts of the page's own screens are read off the canvas with the
// end-to-end cases' reader (ZOLBARIX_SCREENREAD, by default beside the native build's tools).
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Browser, sleep, startServer, until, WAIT_MS } = require('./cdp.js');

const [webBuild, titleframe, screenshotFile] = process.argv.slice(2);
if (!webBuild || !titleframe) {
  console.error('usage: browser-test.js <build-web> <titleframe> [<screenshot.png>]');
  process.exit(2);
}
// The page's folder that make web makes.
const site = path.join(webBuild, 'site');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zolbarix-web-test-'));
const W = 692, H = 482;
const HOLD = 200;
const screenread = process.env.ZOLBARIX_SCREENREAD ||
    path.join(path.dirname(titleframe), '..', 'tests', 'e2e', 'screenread');

function check(ok, what, detail = '') {
  if (!ok) throw new Error(what + (detail ? ': ' + detail : ''));
  console.log('web: ok: ' + what + (detail ? ' (' + detail + ')' : ''));
}

// The native picture after `pictures` pictures, as RGB bytes of the whole client area.
function nativePicture(name, ini, pictures, spaceAt, levels) {
  const out = path.join(work, name + '.ppm');
  const args = [path.join(site, 'ZOLBA_PC.WAD'), ini, String(pictures), out];
  if (spaceAt !== undefined) args.push(String(spaceAt));
  if (levels) args.push(levels);
  execFileSync(titleframe, args, { stdio: ['ignore', 'ignore', 'inherit'] });
  const ppm = fs.readFileSync(out);
  return ppm.subarray(ppm.length - W * H * 3);
}

// The canvas as RGB bytes.
async function canvasPicture(page) {
  const b64 = await page.evaluate(`(() => {
    const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, ${W}, ${H}).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return btoa(s);
  })()`);
  return Buffer.from(b64, 'base64');
}

// The text in `length` cells of the game's font from column, row of the canvas.
async function readText(page, column, row, length) {
  const ppm = path.join(work, 'read.ppm');
  fs.writeFileSync(ppm, Buffer.concat([Buffer.from(`P6\n${W} ${H}\n255\n`), await canvasPicture(page)]));
  return execFileSync(screenread, [path.join(site, 'ZOLBA_PC.WAD'), ppm, 'text', String(column), String(row),
                                   String(length)]).toString().replace(/\n$/, '');
}

// How many pixels of the rectangle differ.
function differing(a, b, left = 0, top = 0, right = W, bottom = H) {
  let n = 0;
  for (let y = top; y < bottom; ++y)
    for (let x = left; x < right; ++x) {
      const i = (y * W + x) * 3;
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++n;
    }
  return n;
}

// The mean x of the lit pixels of the paddle's rows inside the field.
function paddleCentre(picture) {
  let sum = 0, n = 0;
  for (let y = 383; y < 399; ++y)
    for (let x = 32; x < 479; ++x) {
      const i = (y * W + x) * 3;
      if (picture[i] + picture[i + 1] + picture[i + 2] > 60) {
        sum += x;
        ++n;
      }
    }
  return n ? sum / n : -1;
}

// Waits until the program has drawn `count` pictures more than now.
async function pictures(page, count, what) {
  const now = await page.evaluate('window.zolbarixPresents');
  await page.waitFor(`window.zolbarixPresents >= ${now + count}`, `${count} pictures after ${what}`);
}

// Waits until the program has taken every key pressed so far and drawn two pictures after: what
// the keys did is on the canvas.
async function keysTaken(page, what) {
  await page.waitFor('session.keyPresses.length === 0', what + ' taken by the game');
  await pictures(page, 2, what);
}

// A span of play: at least `span` ms and at least as many pictures as that makes at 60 Hz.
function lasting(page, what, span = 400) {
  return Promise.all([sleep(span), pictures(page, Math.round(span * 60 / 1000), what)]);
}

// Holds a key, a pad's button or a stick: down for at least 0.4 s and at least as many pictures
// as 0.4 s makes at 60 Hz, however slow the machine; up, and the pictures after show the end.
async function holdFor(page, down, up, what, span = 400) {
  await down();
  await lasting(page, what + ' held', span);
  await up();
  await pictures(page, 2, what + ' let go');
}

// The paddle's centre before and after the key is held (see holdFor).
async function paddleShift(page, code, key, keyCode) {
  const before = paddleCentre(await canvasPicture(page));
  await holdFor(page, () => page.key('keyDown', code, key, keyCode), () => page.key('keyUp', code, key, keyCode), code);
  return { before, after: paddleCentre(await canvasPicture(page)) };
}

// Waits for two animation frames: the resize and fullscreen events before them are handled and
// the page laid out anew.
async function laidOut(page, what) {
  await page.waitFor('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))', what);
}

// The game loads its font a second after it starts, on its own clock: once that clock is a
// second past the run's first picture and two pictures more are drawn, its texts can be read.
async function fontLoaded(page) {
  await page.waitFor('session.clock >= window.zolbarixFirstPicture + 1000', 'a second of the game\'s clock');
  await pictures(page, 2, 'the font\'s second');
}

// Presses a button of the page that starts the program anew; waits for the pictures of the new run.
async function startWith(page, button, pictures) {
  const runs = await page.evaluate('window.zolbarixRuns');
  await page.evaluate(`document.getElementById('${button}').click()`);
  // The run before has ended: only one program draws into the canvas.
  try {
    await page.waitFor(`window.zolbarixRuns > ${runs} && window.zolbarixPresents >= ${pictures} && window.zolbarixEnded === ${runs}`,
                       'a new run of ' + button);
  } catch (e) {
    throw new Error(e.message + ' (' + await page.evaluate(`[window.zolbarixRuns, window.zolbarixPresents, window.zolbarixHoldAt,
      session.finished, session.closeRequested, document.getElementById('status-text').textContent].join(', ')`) + ')');
  }
}

async function holdAt(page, pictures) {
  await page.evaluate(`window.zolbarixHoldAt = ${pictures}`);
  if (!pictures) return;
  try {
    // The program has drawn as many and waits, held: a key pressed now comes after them.
    await page.waitFor(`window.zolbarixPresents >= ${pictures} && session.waiting !== null`, pictures + ' pictures, held');
  } catch (e) {
    throw new Error(e.message + ' (' + await page.evaluate(`[window.zolbarixRuns, window.zolbarixPresents,
      document.hasFocus(), document.activeElement && document.activeElement.id, document.visibilityState,
      session && session.finished, document.getElementById('status-text').textContent].join(', ')`) + ')');
  }
}

// The page's folder, and what its database keeps, as lines of path, mode, time and bytes (the
// log left out: the program writes it anew at every start; a folder's time is left out too, as
// laying its files back into it makes it new).
const folderTree = `(() => {
  const lines = [];
  const walk = (dir) => {
    for (const name of module.FS.readdir(dir)) {
      const path = dir + '/' + name;
      if (name === '.' || name === '..' || path === '/player/LOG_FILE.TXT') continue;
      const st = module.FS.stat(path), isDir = module.FS.isDir(st.mode);
      lines.push([path, st.mode, isDir ? '-' : st.mtime.getTime(), isDir ? '' : module.FS.readFile(path).join(',')].join(' '));
      if (isDir) walk(path);
    }
  };
  walk('/player');
  return lines.sort().join('\\n');
})()`;
const keptInDatabase = `new Promise((resolve, reject) => {
  const open = indexedDB.open('/player');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const db = open.result, store = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
    const paths = store.getAllKeys(), entries = store.getAll();
    entries.onsuccess = () => {
      db.close();
      resolve(paths.result.map((path, i) => [path, entries.result[i]]).filter(([path]) => path !== '/player/LOG_FILE.TXT')
        .map(([path, e]) => [path, e.mode, e.contents ? e.timestamp.getTime() : '-', e.contents ? e.contents.join(',') : ''].join(' '))
        .sort().join('\\n'));
    };
  };
})`;

// A pad through the browser's Gamepad API: navigator.getGamepads stubbed with one pad of the
// standard mapping. A starts a game, the d-pad and the stick steer, Start pauses and resumes,
// and a pad gone leaves the paddle still. The program runs on the title screen when it starts.
async function padGame(page) {
  await page.evaluate(`window.zolbarixPad = { connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
    navigator.getGamepads = () => [window.zolbarixPad];`);
  const button = async (index, down) => {
    await page.evaluate(`window.zolbarixPad.buttons[${index}] = { pressed: ${down}, value: ${down ? 1 : 0} }`);
    await pictures(page, 3, `the pad's button ${index} ${down ? 'down' : 'up'}`);
  };
  const paddle = async () => paddleCentre(await canvasPicture(page));
  await button(0, true);  // A, the south button
  await button(0, false);
  const start = await paddle();
  await holdFor(page, () => button(15, true), () => button(15, false), 'the d-pad right', 300);
  const right = await paddle();
  check(start > 0 && right > start + 20, 'the pad: A starts a game and the d-pad steers right',
        `from ${start.toFixed(1)} to ${right.toFixed(1)}`);
  await holdFor(page, () => page.evaluate(`window.zolbarixPad.axes[0] = -0.9`),
                () => page.evaluate(`window.zolbarixPad.axes[0] = 0`), 'the stick left');
  const left = await paddle();
  check(left < right - 20, 'the pad\'s left stick steers left', `from ${right.toFixed(1)} to ${left.toFixed(1)}`);
  await button(9, true);  // Start
  await button(9, false);
  const pausedA = await canvasPicture(page);
  await lasting(page, 'the pause by the pad');
  const still = differing(pausedA, await canvasPicture(page), 32, 16, 479, 400);
  check(still === 0, 'the pad\'s Start pauses', still + ' pixels changed');
  await button(9, true);
  await button(9, false);
  // Gone while the d-pad is held: the paddle stops.
  await button(14, true);
  await page.evaluate(`window.zolbarixPad.connected = false`);
  await pictures(page, 3, 'the pad gone');
  const gone = await paddle();
  await lasting(page, 'the pad gone');
  const after = await paddle();
  check(Math.abs(after - gone) < 1, 'a pad gone mid-move leaves the paddle still', `from ${gone.toFixed(1)} to ${after.toFixed(1)}`);
  await page.evaluate(`delete navigator.getGamepads; delete window.zolbarixPad`);
  await page.press('Escape', 'Escape', 27);
  await page.waitFor(`!document.getElementById('ended').hidden`, 'the end of the pad game');
  await startWith(page, 'again', 10);
}

// Ctrl+Q: the program ends on every screen.
async function quit(page) {
  await page.key('keyDown', 'ControlLeft', 'Control', 17, 2);
  await page.press('KeyQ', 'q', 81, 60, 2);
  await page.key('keyUp', 'ControlLeft', 'Control', 17, 0);
  await page.waitFor(`!document.getElementById('ended').hidden`, 'the end after Ctrl+Q');
}

const folderFiles = (page) => page.evaluate(`listFolder(module.FS).map((f) => f.name).sort().join(' ')`);

// The options screen (F2 on the title screen) in the page: Right on the volume's line is heard at
// once, is written into zolbarix.conf of the page's folder, and is the volume after a reload. The
// program runs on the title screen, held.
async function optionsCase(page) {
  const tap = async (code, keyCode) => {
    await page.press(code, code, keyCode);
    await keysTaken(page, code);
  };
  await holdAt(page, 0);
  await tap('F2', 113);
  // The commands' eight lines, then the sound's.
  for (let row = 0; row < 9; ++row) await tap('ArrowDown', 40);
  await tap('ArrowRight', 39);
  await page.waitFor('sound.level === 0.7', 'the volume changed in the options screen');
  // The fullscreen's line, the next: on and off again, as F11 switches it.
  await tap('ArrowDown', 40);
  await tap('ArrowRight', 39);
  await page.waitFor('document.fullscreenElement !== null', 'fullscreen from the options screen');
  await tap('ArrowRight', 39);
  await page.waitFor('document.fullscreenElement === null', 'the page again from the options screen');
  check(true, 'the options screen\'s fullscreen line switches the page\'s fullscreen on and off');
  const conf = await page.evaluate(`new TextDecoder().decode(module.FS.readFile('/player/zolbarix.conf'))`);
  check(/^volume = 70$/m.test(conf) && /^fullscreen = off$/m.test(conf),
        'the options screen writes the volume and fullscreen into the page folder\'s zolbarix.conf', conf);
  await tap('F2', 113);
  await page.evaluate('saveFolder()');
  const reloaded = page.nextEvent('Page.loadEventFired');
  await page.send('Page.reload', { ignoreCache: true });
  await reloaded;
  await holdAt(page, HOLD);
  const level = await page.evaluate('sound.level');
  check(level === 0.7, 'the volume chosen in the options screen is the volume after a reload', String(level));
  await soundCase(page, tap);
  await fullscreenCase(page, tap);
  await keysCase(page, tap);
}

// fullscreen = on in the page's zolbarix.conf cannot make a start fullscreen (a browser allows it
// only just after a key or a click): the options' line says the page is not, and that the file
// says on, which stays as written; Right there goes fullscreen, and again leaves it. The program
// runs on the title screen, held; after, its options screen closed, the row chosen the first.
async function fullscreenCase(page, tap) {
  await page.evaluate(`module.FS.writeFile('/player/zolbarix.conf', 'fullscreen = on\\n'); saveFolder()`);
  const reloaded = page.nextEvent('Page.loadEventFired');
  await page.send('Page.reload', { ignoreCache: true });
  await reloaded;
  await holdAt(page, HOLD);
  await holdAt(page, 0);
  await fontLoaded(page);
  await tap('F2', 113);
  for (let row = 0; row < 10; ++row) await tap('ArrowDown', 40);
  const shown = await readText(page, 12, 14, 21);
  const conf = () => page.evaluate(`new TextDecoder().decode(module.FS.readFile('/player/zolbarix.conf'))`);
  check(shown === 'OFF  THE FILE SAYS ON' && await page.evaluate('document.fullscreenElement === null') &&
        await conf() === 'fullscreen = on\n', 'the page started out of fullscreen says so on the options\' line', shown);
  await tap('ArrowRight', 39);
  await page.waitFor('document.fullscreenElement !== null', 'fullscreen from the line that said off');
  await tap('ArrowRight', 39);
  await page.waitFor('document.fullscreenElement === null', 'the page again from the options screen');
  check(await conf() === 'fullscreen = off\n', 'the line turned on and off writes fullscreen = off', await conf());
  for (let row = 0; row < 10; ++row) await tap('ArrowUp', 38);
  await tap('F2', 113);
}

// The page's game has its sound on unless zolbarix.conf says sound = off: the options' sound line
// turns it off (after a reload no clip reaches the page: the game opened no sound) and on again
// (the clips come at once, and again after a reload). The program runs on the title screen,
// held; after, the options screen closed, the row chosen the first.
async function soundCase(page, tap) {
  const conf = () => page.evaluate(`new TextDecoder().decode(module.FS.readFile('/player/zolbarix.conf'))`);
  const reload = async () => {
    await page.evaluate('saveFolder()');
    const reloaded = page.nextEvent('Page.loadEventFired');
    await page.send('Page.reload', { ignoreCache: true });
    await reloaded;
    await holdAt(page, HOLD);
  };
  const soundLine = async () => {
    await holdAt(page, 0);
    await tap('F2', 113);
    for (let row = 0; row < 8; ++row) await tap('ArrowDown', 40);
    await tap('ArrowRight', 39);
  };
  check(await page.evaluate('sound.clips.size') > 0, 'the page\'s game opens its sound with no sound line');
  await soundLine();
  await fontLoaded(page);
  const said = await readText(page, 1, 22, 15);
  check(said === 'SOUND OFF  SAVE' && /^sound = off$/m.test(await conf()),
        'the options screen\'s sound line turns the page\'s sound off, as it is not given on the command line',
        said + ' | ' + await conf());
  await tap('F2', 113);
  await reload();
  check(await page.evaluate('sound.clips.size') === 0, 'after a reload with sound = off no clip reaches the page');
  await soundLine();
  await page.waitFor('sound.clips.size > 0', 'the sound switched on again in the options screen');
  check(/^sound = on$/m.test(await conf()), 'the options screen writes sound = on', await conf());
  await tap('F2', 113);
  await reload();
  check(await page.evaluate('sound.clips.size') > 0, 'after a reload with sound = on the page\'s game opens its sound');
}

// Whether J, held for a while in play, moves the paddle to the left. The program runs on the
// title screen; it is back on the title screen after.
async function jSteersLeft(page) {
  await page.press('Space', ' ', 32);
  await keysTaken(page, 'Space');
  const { before, after } = await paddleShift(page, 'KeyJ', 'j', 74);
  // Escape ends the game; the program with it, and the page starts it again.
  await page.press('Escape', 'Escape', 27);
  await page.waitFor(`!document.getElementById('ended').hidden`, 'the end of the game steered with J');
  await startWith(page, 'again', 10);
  return { moved: after < before - 20, detail: `from ${before.toFixed(1)} to ${after.toFixed(1)}` };
}

// The keys set in the options screen are the page's keys at once and after a reload: Enter on
// the left's line, then J, binds J to left (written into the page folder's zolbarix.conf), and J
// steers; F2 and the key awaited are the game's, not the browser's. The program
// runs on the title screen, its options screen closed, the row chosen the first.
async function keysCase(page, tap) {
  await holdAt(page, 0);
  const unbound = await jSteersLeft(page);
  check(!unbound.moved, 'J does not steer while nobody put it on a command', unbound.detail);
  await page.evaluate(`window.zolbarixKeysSeen = [];
    window.addEventListener('keydown', (e) => window.zolbarixKeysSeen.push(e.code + ':' + e.defaultPrevented))`);
  await tap('F2', 113);
  await tap('Enter', 13);
  await tap('KeyJ', 74);
  await page.waitFor(`/^left = J$/m.test(new TextDecoder().decode(module.FS.readFile('/player/zolbarix.conf')))`,
                     'left = J in zolbarix.conf');
  await tap('F2', 113);
  const seen = await page.evaluate(`window.zolbarixKeysSeen.join(' ')`);
  check(/F2:true/.test(seen) && /KeyJ:true/.test(seen), 'F2 and the key awaited are the game\'s, not the browser\'s', seen);
  // The help shows the keys as bound, and where the page keeps the player's files.
  await fontLoaded(page);
  await tap('F1', 112);
  const legend = await readText(page, 12, 4, 16);
  check(legend === 'J  LEFT  H  KEYP', 'the help names J among the left\'s keys', legend);
  await tap('ArrowRight', 39);
  const files = await readText(page, 1, 22, 38);
  const kept = await readText(page, 14, 23, 19);
  const where = await readText(page, 1, 24, 21);
  check(files === 'AND THE SCREENSHOTS IN THE PAGE FOLDER' && kept === 'KEPT BY THE BROWSER' &&
        /^.PLAYER.ZOLBARIX.CONF$/.test(where), 'the help says the files and the preferences lie in the page\'s folder',
        [files, kept, where].join(' | '));
  await tap('F1', 112);
  const bound = await jSteersLeft(page);
  check(bound.moved, 'J bound to left in the options screen steers the paddle at once', bound.detail);
  await page.evaluate('saveFolder()');
  const reloaded = page.nextEvent('Page.loadEventFired');
  await page.send('Page.reload', { ignoreCache: true });
  await reloaded;
  await holdAt(page, HOLD);
  await holdAt(page, 0);
  const reloadedKeys = await jSteersLeft(page);
  check(reloadedKeys.moved, 'J still steers after a reload (the page reads its zolbarix.conf)', reloadedKeys.detail);

  // A pad's B pressed for left in the options screen: written as pad_left = b, and B steers.
  await page.evaluate(`window.zolbarixPad = { connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
    navigator.getGamepads = () => [window.zolbarixPad];`);
  const b = (down) => page.evaluate(`window.zolbarixPad.buttons[1] = { pressed: ${down}, value: ${down ? 1 : 0} }`);
  await tap('F2', 113);
  await tap('Enter', 13);
  await b(true);
  await pictures(page, 3, 'the pad\'s B down');
  await b(false);
  await page.waitFor(`/^pad_left = b$/m.test(new TextDecoder().decode(module.FS.readFile('/player/zolbarix.conf')))`,
                     'pad_left = b in zolbarix.conf');
  await tap('F2', 113);
  await page.press('Space', ' ', 32);
  await keysTaken(page, 'Space');
  const before = paddleCentre(await canvasPicture(page));
  await holdFor(page, () => b(true), () => b(false), 'the pad\'s B');
  const after = paddleCentre(await canvasPicture(page));
  check(after < before - 20, 'the pad\'s B bound to left in the options screen steers the paddle',
        `from ${before.toFixed(1)} to ${after.toFixed(1)}`);
  await page.evaluate(`delete navigator.getGamepads; delete window.zolbarixPad`);
  await page.press('Escape', 'Escape', 27);
  await page.waitFor(`!document.getElementById('ended').hidden`, 'the end of the game steered with B');
  await startWith(page, 'again', 10);
  if (process.env.ZOLBARIX_WEB_KEEP_SHOTS) {
    await fontLoaded(page);
    await tap('F2', 113);
    await page.screenshot(process.env.ZOLBARIX_WEB_KEEP_SHOTS.replace(/\.png$/, '') + '-options.png');
    await tap('F2', 113);
    await tap('F1', 112);
    await tap('ArrowRight', 39);
    await page.screenshot(process.env.ZOLBARIX_WEB_KEEP_SHOTS.replace(/\.png$/, '') + '-help.png');
    await tap('F1', 112);
  }
}

// Record twice (Start again after Record), watched replays under the names of the player's files
// and a damaged one, and the reset that asks first.
async function folderCases(page) {
  await holdAt(page, 0);
  await startWith(page, 'record', 10);
  await quit(page);
  await startWith(page, 'again', 10);
  await pictures(page, 10, 'Start again after Record');
  const again = await page.evaluate(`[session.finished, document.getElementById('status-text').textContent].join(': ')`);
  await quit(page);
  const replays = (await folderFiles(page)).split(' ').filter((n) => /\.zxr$/.test(n));
  check(again.startsWith('false') && replays.length === 2 && replays[0] !== replays[1],
        'Start again after Record records into a new file', again + '; ' + replays.join(' '));

  // A replay picked under the names of the player's settings and levels leaves both as they were.
  const { root } = await page.send('DOM.getDocument');
  const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#replay-file' });
  const kept = `[...module.FS.readFile('/player/StartUp.Ini'), 0, ...module.FS.readFile('/player/PALYAK.DAT')].join(',')`;
  const before = await page.evaluate(kept);
  for (const name of ['StartUp.Ini', 'PALYAK.DAT']) {
    const file = path.join(work, 'picked', name);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.copyFileSync(path.join(__dirname, '../replay/keys.zxr'), file);
    const runs = await page.evaluate('window.zolbarixRuns');
    await page.send('DOM.setFileInputFiles', { nodeId, files: [file] });
    await page.waitFor(`window.zolbarixRuns > ${runs} && window.zolbarixPresents >= 20`, 'the replay ' + name);
    await page.evaluate('stopRunning()');
    check(await page.evaluate(kept) === before && !(await folderFiles(page)).includes('keys'),
          'a watched replay named ' + name + ' plays and replaces nothing of the folder');
  }

  // A damaged replay: its error line in the page.
  const bad = path.join(work, 'picked', 'damaged.zxr');
  fs.writeFileSync(bad, fs.readFileSync(path.join(__dirname, '../replay/keys.zxr')).subarray(0, 40));
  const runs = await page.evaluate('window.zolbarixRuns');
  await page.send('DOM.setFileInputFiles', { nodeId, files: [bad] });
  await page.waitFor(`window.zolbarixRuns > ${runs} && window.zolbarixEnded === window.zolbarixRuns`,
                     'the end of the damaged replay');
  const said = await page.evaluate(`document.getElementById('ended-errors').hidden ? '' :
                                    document.getElementById('ended-errors').textContent`);
  check(/damaged\.zxr/.test(said), 'a damaged replay: the page shows the program\'s error line', said);

  // Reset the folder asks first and names what goes; No keeps everything.
  const files = await folderFiles(page);
  const answer = async (accept) => {
    const dialog = page.nextEvent('Page.javascriptDialogOpening');
    const clicked = page.evaluate(`document.getElementById('reset').click(), 1`);
    const { params } = await Promise.race([dialog, sleep(WAIT_MS).then(() => {
      throw new Error('Reset the folder asked nothing');
    })]);
    await page.send('Page.handleJavaScriptDialog', { accept });
    await clicked;
    return params.message;
  };
  const question = await answer(false);
  const named = files.split(' ').every((n) => question.includes(n));
  check(named && (await folderFiles(page)) === files, 'Reset the folder asks first, naming every file, and No keeps them',
        question.split('\n').slice(0, 3).join(' | '));
  await answer(true);
  await page.waitFor(`session && !session.finished && window.zolbarixPresents > 5`, 'the game after the reset');
  const left = await folderFiles(page);
  check(!/\.zxr/.test(left) && !left.includes('PALYAK.DAT'), 'Yes resets the folder', left);
  await screenshotCase(page);
}

// F12: a compressed PNG in the folder whose zlib stream inflates strictly (node's zlib checks
// every code and the checksum) and which the browser decodes to the picture shown.
async function screenshotCase(page) {
  // In play and paused, the field stands still.
  await page.evaluate(`document.getElementById('screen').focus()`);
  await page.press('Space', ' ', 32);
  await lasting(page, 'play before the screenshot', 300);
  await page.press('KeyP', 'p', 80);
  await keysTaken(page, 'P');
  await page.press('F12', 'F12', 123);
  const name = await page.waitFor(`listFolder(module.FS).map((f) => f.name).find((n) => /^zolbarix-.*\.png$/.test(n))`,
                                  'the screenshot');
  const png = Buffer.from(await page.evaluate(`btoa(String.fromCharCode(...module.FS.readFile('/player/${name}')))`),
                          'base64');
  const idat = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') idat.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = require('zlib').inflateSync(Buffer.concat(idat));
  const differ = await page.evaluate(`(async () => {
    const bitmap = await createImageBitmap(new Blob([module.FS.readFile('/player/${name}')], { type: 'image/png' }));
    const c = new OffscreenCanvas(640, 400).getContext('2d');
    c.drawImage(bitmap, 0, 0);
    const a = c.getImageData(0, 0, 640, 400).data;
    const b = document.getElementById('screen').getContext('2d').getImageData(0, 0, ${W}, ${H}).data;
    let n = 0;
    for (let y = 16; y < 400; ++y)
      for (let x = 32; x < 479; ++x) {
        const i = (y * 640 + x) * 4, j = (y * ${W} + x) * 4;
        if (a[i] !== b[j] || a[i + 1] !== b[j + 1] || a[i + 2] !== b[j + 2]) ++n;
      }
    return bitmap.width + 'x' + bitmap.height + ' ' + n;
  })()`);
  const [size, pixels] = differ.split(' ');
  check(png.length < 40000 && raw.length === 400 * (1 + 640 * 3) && size === '640x400' && pixels === '0',
        'F12 saves a compressed screenshot that decodes to the picture shown',
        `${png.length} bytes, ${size}, ${pixels} pixels of the paused field differ from the canvas`);
}

// The player's view: a page opened without the focus shows the title as a window opened behind
// another does (its first picture, the native one after as many pictures, then it waits as an
// inactive window); a viewport too low for scale 1 gets the whole picture made smaller.
async function viewCases(browser, page, url) {
  const behind = await browser.newPage();
  await behind.send('Page.enable');
  await behind.send('Runtime.enable');
  await behind.send('Page.addScriptToEvaluateOnNewDocument', { source: 'document.hasFocus = () => false;' });
  await behind.navigate(url);
  // Its first picture, then the program waits as an inactive window does.
  await behind.waitFor('window.zolbarixPresents >= 1 && session.waiting !== null && !session.active()',
                       'a picture without the focus, then the wait of an inactive window');
  const drawn = await behind.evaluate('window.zolbarixPresents');
  const d = differing(await canvasPicture(behind), nativePicture('behind', path.join(site, 'StartUp.Ini'), drawn));
  await sleep(500);
  const still = (await behind.evaluate('window.zolbarixPresents')) === drawn;
  check(d === 0 && still, 'a page opened without the focus shows the title, then waits as an inactive window',
        `${drawn} pictures, ${d} pixels differ from the native picture`);
  await browser.send('Target.closeTarget', { targetId: behind.targetId });

  const view = () => page.evaluate(`(() => {
    const c = document.getElementById('screen').getBoundingClientRect();
    const s = document.getElementById('stage').getBoundingClientRect();
    return { scale: Number(document.getElementById('screen').dataset.scale), inside: c.top >= s.top - 0.5 &&
             c.bottom <= s.bottom + 0.5 && c.left >= s.left - 0.5 && c.right <= s.right + 0.5,
             ratio: c.width / c.height, smooth: getComputedStyle(document.getElementById('screen')).imageRendering };
  })()`);
  // (viewport height, what the scale must be)
  for (const [height, wanted] of [[420, 'below 1'], [500, 'below 1'], [700, 1], [1100, 2]]) {
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1400, height, deviceScaleFactor: 1, mobile: false });
    await page.waitFor(`innerHeight === ${height}`, `the viewport ${height} px high`);
    await laidOut(page, `the page in the viewport ${height} px high`);
    const v = await view();
    if (height === 420) await page.screenshot(path.join(work, 'small.png'));
    const scaleOk = wanted === 'below 1' ? v.scale < 1 && v.smooth === 'auto' : v.scale === wanted && v.smooth !== 'auto';
    check(v.inside && scaleOk && Math.abs(v.ratio - W / H) < 0.01, `a viewport ${height} px high shows the whole picture`,
          `scale ${v.scale.toFixed(3)}, ${v.smooth}`);
  }
  await page.send('Emulation.clearDeviceMetricsOverride');
  if (process.env.ZOLBARIX_WEB_KEEP_SHOTS) fs.copyFileSync(path.join(work, 'small.png'), process.env.ZOLBARIX_WEB_KEEP_SHOTS);
}

async function main() {
  const { server, url } = await startServer(site);
  const browser = await Browser.launch({ width: 1400, height: 1100 });
  const problems = [];
  try {
    const page = await browser.newPage();
    browser.on((m) => {
      if (m.method === 'Runtime.exceptionThrown') problems.push('exception: ' + JSON.stringify(m.params.exceptionDetails));
      if (m.method === 'Runtime.consoleAPICalled' && ['error', 'assert', 'warning'].includes(m.params.type))
        problems.push('console ' + m.params.type + ': ' + m.params.args.map((a) => a.value || a.description).join(' '));
      if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error') problems.push('log: ' + m.params.entry.text);
    });
    await page.send('Runtime.enable');
    await page.send('Log.enable');
    await page.send('Page.enable');
    await page.send('DOM.enable');
    // The page has the focus as a window in front would.
    await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: `window.zolbarixHoldAt = ${HOLD};` });
    await page.navigate(url);

    // The title screen, pixel for pixel the native one after as many pictures.
    const defaultIni = path.join(site, 'StartUp.Ini');
    await holdAt(page, HOLD);
    const title = await canvasPicture(page);
    const d = differing(title, nativePicture('title', defaultIni, HOLD));
    check(d === 0, 'the title canvas equals the native picture after ' + HOLD + ' pictures', d + ' pixels differ');
    const shown = await page.evaluate(`(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      const s = document.getElementById('stage').getBoundingClientRect();
      return [r.width, r.height, Math.round(r.left - s.left), Math.round(s.right - r.right)].join(' ');
    })()`);
    check(shown.startsWith('1384 964 '), 'the canvas at the largest whole scale that fits, centred', shown);

    // F11: fullscreen, the display alone at the largest whole scale, as in the window; F11 again
    // and the page is back.
    await page.press('F11', 'F11', 122);
    await page.waitFor('document.fullscreenElement !== null', 'fullscreen');
    await laidOut(page, 'the page in fullscreen');
    const full = await page.evaluate(`(() => {
      const f = document.getElementById('frame').getBoundingClientRect();
      return [f.width / 640, f.height / 400].join(' ');
    })()`);
    await page.press('F11', 'F11', 122);
    await page.waitFor('document.fullscreenElement === null', 'the page again');
    check(/^(\d+) \1$/.test(full), 'F11 shows the display alone in fullscreen, at a whole scale', full);
    await holdAt(page, HOLD);

    // Every key the page sees after the canvas had it: whether the page acted on it.
    await page.evaluate(`window.zolbarixKeysSeen = [];
      window.addEventListener('keydown', (e) => window.zolbarixKeysSeen.push(e.code + ':' + e.defaultPrevented))`);

    // Space starts a game: the panel shows the level as natively.
    await page.key('keyDown', 'Space', ' ', 32);
    await holdAt(page, HOLD + 2);
    await page.key('keyUp', 'Space', ' ', 32);
    const started = await canvasPicture(page);
    const panel = differing(started, nativePicture('start', defaultIni, HOLD + 2, HOLD), 512, 0, 640, 170);
    check(panel === 0, 'Space starts level 1 as natively (the panel after two pictures)', panel + ' pixels differ');
    check(await page.evaluate('window.scrollY === 0 && document.scrollingElement.scrollTop === 0'),
          'the page did not scroll on Space');

    // The sound switch: an audio context once it is on.
    await page.evaluate(`document.getElementById('sound').click()`);
    check(await page.evaluate('sound.context !== null && sound.on'), 'the sound switch makes the page\'s audio');
    await page.evaluate(`document.getElementById('screen').focus()`);

    // Right moves the paddle.
    await holdAt(page, 0);
    await pictures(page, 12, 'the hold let go');
    const { before, after } = await paddleShift(page, 'ArrowRight', 'ArrowRight', 39);
    check(after > before + 20, 'Right moves the paddle to the right', `from ${before.toFixed(1)} to ${after.toFixed(1)}`);
    // Keypad 4 has the virtual-key code of the window's keypad 4: the paddle goes left again.
    const { after: back } = await paddleShift(page, 'Numpad4', '4', 100);
    check(back < after - 20, 'keypad 4 moves the paddle to the left', `from ${after.toFixed(1)} to ${back.toFixed(1)}`);
    const seen = await page.evaluate(`window.zolbarixKeysSeen.join(' ')`);
    check(/Space:true/.test(seen) && /ArrowRight:true/.test(seen) && /Numpad4:true/.test(seen) && !/:false/.test(seen),
          'the page acts on none of the game\'s keys (each one\'s default prevented)', seen.split(' ').slice(0, 4).join(' '));

    // P pauses: the field stands still; P again and it moves on.
    await page.press('KeyP', 'p', 80);
    await keysTaken(page, 'P');
    const pausedA = await canvasPicture(page);
    await lasting(page, 'the pause');
    const pausedB = await canvasPicture(page);
    const still = differing(pausedA, pausedB, 32, 16, 479, 400);
    check(still === 0, 'P pauses: the field does not change', still + ' pixels changed');
    await page.press('KeyP', 'p', 80);
    await keysTaken(page, 'P again');
    await lasting(page, 'play after the pause');
    const moving = differing(pausedB, await canvasPicture(page), 32, 16, 479, 400);
    check(moving > 0, 'P again resumes: the field changes', moving + ' pixels changed');

    // Without the browser window's focus the game makes no frames, as in an inactive window (the
    // window's focus taken away as the browser does: hasFocus false, then blur); a button of the
    // page with the focus is still the game's window: the frames go on; with the canvas, at most
    // one an animation frame.
    await page.evaluate(`document.hasFocus = () => false; window.dispatchEvent(new Event('blur'))`);
    // The blur ended the program's wait; it has taken its step and waits again, as an inactive window.
    await page.waitFor('session.waiting !== null', 'the program\'s wait after the blur');
    const idle0 = await page.evaluate('window.zolbarixPresents');
    await sleep(500);
    const idle = (await page.evaluate('window.zolbarixPresents')) - idle0;
    await page.evaluate(`delete document.hasFocus; window.dispatchEvent(new Event('focus'));
      document.getElementById('play').focus()`);
    await page.waitFor('session.active()', 'the window active again');
    const button0 = await page.evaluate('window.zolbarixPresents');
    const buttonStart = Date.now();
    await Promise.all([sleep(500), page.waitFor(`window.zolbarixPresents > ${button0 + 10}`, 'pictures with a button focused')
                                       .catch(() => {})]);
    const button = (await page.evaluate('window.zolbarixPresents')) - button0;
    const buttonSpan = ((Date.now() - buttonStart) / 1000).toFixed(1);
    await page.evaluate(`document.getElementById('screen').focus(); window.zolbarixFrames = 0;
      (function count() { ++window.zolbarixFrames; requestAnimationFrame(count); })()`);
    const busy0 = await page.evaluate('[window.zolbarixPresents, window.zolbarixFrames]');
    await Promise.all([sleep(1000), page.waitFor(`window.zolbarixPresents > ${busy0[0]}`, 'a picture with the canvas')
                                        .catch(() => {})]);
    const busy1 = await page.evaluate('[window.zolbarixPresents, window.zolbarixFrames]');
    const drawn = busy1[0] - busy0[0], frames = busy1[1] - busy0[1];
    check(idle === 0 && button > 10 && drawn > 0 && drawn <= frames + 1,
          'no frames while the window has lost the focus, frames with a button of the page focused; at most one an animation frame',
          `${idle} pictures in 0.5 s without the focus, ${button} in ${buttonSpan} s with a button focused, ${drawn} in ${frames} animation frames with the canvas`);

    // Escape ends the program; the page offers to start again, without a reload.
    await page.press('Escape', 'Escape', 27);
    await page.waitFor(`!document.getElementById('ended').hidden`, 'the end of the program');
    check(true, 'Escape in play ends the program and the page says so');
    await startWith(page, 'again', 10);
    check(true, 'Start again runs the program anew');
    // Ctrl+Q quits on the title screen too.
    await page.key('keyDown', 'ControlLeft', 'Control', 17, 2);
    await page.press('KeyQ', 'q', 81, 60, 2);
    await page.key('keyUp', 'ControlLeft', 'Control', 17, 0);
    await page.waitFor(`!document.getElementById('ended').hidden`, 'the end after Ctrl+Q');
    check(true, 'Ctrl+Q ends the program from the title screen');
    // With the Mouse switch the game starts with --mouse: the paddle goes towards the pointer.
    await page.evaluate(`document.getElementById('mouse').click()`);
    await startWith(page, 'again', 80);
    await page.press('Space', ' ', 32);
    const left = await page.evaluate(`(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { x: r.left + 60 * r.width / ${W}, y: r.top + 300 * r.height / ${H} };
    })()`);
    for (let i = 0; i < 5; ++i) {
      await page.mouse('mouseMoved', left.x + i, left.y, 'none', 0);
      await sleep(100);
    }
    // However slowly the frames come, the paddle gets to the pointer.
    const steered = await until(async () => {
      const x = paddleCentre(await canvasPicture(page));
      return x > 0 && x < 120 && x;
    }, 'the paddle at the pointer').catch(async () => paddleCentre(await canvasPicture(page)));
    check(steered > 0 && steered < 120, 'the Mouse switch: the paddle follows the pointer to the left', steered.toFixed(1));
    await page.evaluate(`document.getElementById('mouse').click()`);
    await page.press('Escape', 'Escape', 27);
    await page.waitFor(`!document.getElementById('ended').hidden`, 'the end of the mouse game');
    await startWith(page, 'again', 10);

    await padGame(page);

    // A changed StartUp.Ini survives a reload and is the one read.
    const ini = path.join(work, 'StartUp.Ini');
    fs.writeFileSync(ini, 'lives 3\r\n');
    const upload = async (selector, file) => {
      const { nodeId } = await page.send('DOM.querySelector', { nodeId: (await page.send('DOM.getDocument')).root.nodeId,
                                                                selector });
      await page.send('DOM.setFileInputFiles', { nodeId, files: [file] });
      await page.waitFor(`document.getElementById('status-text').textContent.includes('saved as')`, 'the upload');
      await page.evaluate(`saveFolder()`);
    };
    await upload('#ini-file', ini);
    // A folder inside the folder, with a file of its own mode and time, kept over the reload too.
    await page.evaluate(`(() => {
      module.FS.mkdir('/player/kept');
      module.FS.writeFile('/player/kept/note.txt', 'kept over a reload');
      module.FS.chmod('/player/kept/note.txt', 0o100600);
      module.FS.utime('/player/kept/note.txt', 1234567000, 1234567000);
      return saveFolder();
    })()`);
    const kept = await page.evaluate(keptInDatabase);
    await page.evaluate(`document.getElementById('status-text').textContent = ''`);
    const reloaded = page.nextEvent('Page.loadEventFired');
    await page.send('Page.reload', { ignoreCache: true });
    await reloaded;
    await holdAt(page, HOLD);
    const lives3 = differing(await canvasPicture(page), nativePicture('lives3', ini, HOLD));
    check(lives3 === 0, 'a StartUp.Ini uploaded before a reload is the one read (the title with 3 lives)',
          lives3 + ' pixels differ');
    // The first start after the reload takes the folder as the page read it while loading: what
    // the database kept, each folder, mode and time as well.
    const tree = await page.evaluate(folderTree);
    check(tree === kept && kept.includes('/player/kept/note.txt 33152 1234567000 '),
          'after a reload the folder holds what the database kept, a folder inside it and each mode and time as well',
          kept.split('\n').length + ' entries' + (tree === kept ? '' : '; the database kept:\n' + kept.replace(/ [0-9,]{60,}/g, ' ...') + '\nthe folder holds:\n' + tree.replace(/ [0-9,]{60,}/g, ' ...')));
    await optionsCase(page);

    // An uploaded level file is the one played.
    const levels = path.join(work, 'MINE.DAT');
    const rows = [];
    for (let r = 0; r < 16; ++r) rows.push(r === 3 ? 'F.F.F.F.F.F.F.' : r === 5 ? '22222222222222' : '..............');
    fs.writeFileSync(levels, '1,WEB,N\r\n' + rows.join('\r\n') + '\r\n');
    await holdAt(page, 0);
    await upload('#level-file', levels);
    await page.evaluate(`window.zolbarixHoldAt = ${HOLD}`);
    await startWith(page, 'play', HOLD);
    await holdAt(page, HOLD);
    await page.key('keyDown', 'Space', ' ', 32);
    await holdAt(page, HOLD + 2);
    await page.key('keyUp', 'Space', ' ', 32);
    const mine = await canvasPicture(page);
    const minePanel = differing(mine, nativePicture('mine', ini, HOLD + 2, HOLD, levels), 512, 0, 640, 170);
    check(minePanel === 0, 'the uploaded level file is the one played (its level WEB in the panel)', minePanel + ' pixels differ');
    const wall = differing(mine, nativePicture('mine', ini, HOLD + 2, HOLD, levels), 32, 16, 479, 200);
    check(wall < 400, 'its bricks stand where the native game puts them', wall + ' pixels differ (a capsule may differ)');

    // The editor paints a cell and saves it into the folder.
    await holdAt(page, 0);
    await startWith(page, 'editor', 20);
    const spot = await page.evaluate(`(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      const s = r.width / ${W};
      // The second cell of the first row: the wall starts at (32, 48), cells of 32 x 16.
      return { x: r.left + (32 + 32 * 1 + 16) * s, y: r.top + (48 + 8) * s };
    })()`);
    await page.mouse('mouseMoved', spot.x, spot.y, 'none', 0);
    await pictures(page, 2, 'the pointer on the cell');
    await page.mouse('mousePressed', spot.x, spot.y);
    await pictures(page, 2, 'the button pressed on the cell');
    await page.mouse('mouseReleased', spot.x, spot.y, 'left', 0);
    // The cell shows a brick before it is saved.
    await page.waitFor(`(() => {
      const d = document.getElementById('screen').getContext('2d').getImageData(66, 50, 28, 12).data;
      let lit = 0;
      for (let i = 0; i < d.length; i += 4) lit += d[i] + d[i + 1] + d[i + 2] > 90 ? 1 : 0;
      return lit > 200;
    })()`, 'the painted cell');
    const painted = await page.evaluate('window.zolbarixPresents');
    await page.waitFor(`window.zolbarixPresents >= ${painted + 10}`, 'ten pictures after the paint');
    await page.key('keyDown', 'ControlLeft', 'Control', 17, 2);
    await page.press('KeyS', 's', 83, 100, 2 /* Ctrl */);
    await page.key('keyUp', 'ControlLeft', 'Control', 17, 0);
    await page.waitFor(`exists(module.FS, '/player/PALYAK.DAT.bak')`, 'the saved level file');
    const saved = await page.evaluate(`new TextDecoder('latin1').decode(module.FS.readFile('/player/PALYAK.DAT'))`);
    const firstRow = saved.split('\r\n')[1];
    check(firstRow === '.1............', 'the editor painted the cell and saved the level file',
          firstRow === '.1............' ? JSON.stringify(firstRow) : 'the file saved: ' + JSON.stringify(saved));

    await folderCases(page);
    await viewCases(browser, page, url);

    // The error box: an overlay with the game's caption and text; the game waits for its OK.
    fs.writeFileSync(ini, 'level_file_name A/B.DAT\r\n');
    await upload('#ini-file', ini);
    await startWith(page, 'play', 0);
    await page.waitFor(`!document.getElementById('box').hidden`, 'the error box');
    const box = await page.evaluate(`document.getElementById('box-caption').textContent + ': ' +
                                     document.getElementById('box-text').textContent`);
    const waiting = await page.evaluate('window.zolbarixPresents');
    await sleep(300);
    const waited = (await page.evaluate('window.zolbarixPresents')) === waiting;
    // The game's own text first; the page, where nobody sees standard error, names the file below.
    check(box.startsWith('zolbarix: Invalid filename.\n') && box.endsWith('A/B.DAT') && waited,
          'a level file named with a folder: the error box at the start, naming the file, and the game waits for it', box);
    if (screenshotFile) await page.screenshot(screenshotFile);
    await page.evaluate(`document.getElementById('box-ok').click()`);
    // A start that stopped at an error ends the program once the box is closed, as natively.
    await page.waitFor(`document.getElementById('box').hidden && !document.getElementById('ended').hidden`, 'the end');
    const end = await page.evaluate(`document.getElementById('ended-text').textContent`);
    check(end.includes('exit status 1'), 'OK closes the box, and the program ends with status 1', end);

    // The hall of fame of the page's own runs/: a run put there is verified once and ranked.
    const golden = fs.readFileSync(path.join(__dirname, '..', 'replay', 'gameover.zxr'));
    await page.evaluate(`(() => {
      if (!module.FS.analyzePath('/player/runs').exists) module.FS.mkdir('/player/runs');
      module.FS.writeFile('/player/runs/20270101-120000.zxr', Uint8Array.from(atob('${golden.toString('base64')}'), (c) => c.charCodeAt(0)));
    })()`);
    await page.evaluate(`document.getElementById('hall').click()`);
    await page.waitFor(`!document.getElementById('hall-box').hidden`, 'the hall of fame', 60000);
    const hall = await page.evaluate(`document.getElementById('hall-text').textContent`);
    check(/^standard\n +1\. score +41 +level +1 .*runs\/20270101-120000\.zxr$/m.test(hall),
          'the hall of fame ranks the run of the page\'s runs/ after playing it', hall);
    check(await page.evaluate(`document.querySelectorAll('#hall-text button').length === 0`),
          'no Submit buttons where no score server serves the page');
    check(await page.evaluate(`module.FS.analyzePath('/player/runs/index.txt').exists`),
          'the hall keeps its verdicts in runs/index.txt of the page\'s folder');
    await page.evaluate(`document.getElementById('hall-close').click()`);

    check(problems.length === 0, 'no console error or uncaught exception', problems.join('; '));
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().then(() => process.exit(0), (e) => {
  console.error('web: FAILED: ' + e.message);
  process.exit(1);
});
