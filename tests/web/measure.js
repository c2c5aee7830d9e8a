// The browser's side of scripts/web-bench.sh: in headless chromium, against our server on
// 127.0.0.1, prints one line per figure (medians of the runs):
//   first_picture_ms MS   navigation to the game's first picture, a fresh profile each time
//   first_picture_again_ms MS   the same on the second visit (the page cached, the folder there)
//   first_picture_spread_ms MIN-MAX, first_picture_again_spread_ms MIN-MAX   their lowest and highest
//   play_cpu_ms MS        chromium's processor time (every process of it) over the seconds
//                         given, in play with unlimited lives
//   floor_cpu_ms MS       the same over the floor page (floor.html: 8 rectangles a frame)
//   play_fps N / floor_fps N   the frames each made in that time
//
//   node tests/web/measure.js <build-web> [seconds] [runs]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { Browser, sleep, startServer } = require('./cdp.js');

const [webBuild, secondsArg, runsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 10), runs = Number(runsArg || 3);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zolbarix-web-measure-'));

// The processor time, in ms, of the process and every process below it.
function treeCpuMs(root) {
  const parent = new Map(), ticks = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch (e) {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(entry), Number(fields[1]));
    ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p) || 0) {
      if (p === root) {
        total += t;
        break;
      }
    }
  }
  return (total * 1000) / 100;  // USER_HZ
}

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.floor((v.length - 1) / 2)];
}

// The lowest and the highest of the runs, as "MIN-MAX".
function spread(values) {
  return Math.min(...values).toFixed(1) + '-' + Math.max(...values).toFixed(1);
}

async function withPage(fn) {
  const browser = await Browser.launch({ width: 1400, height: 1100 });
  try {
    const page = await browser.newPage();
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('DOM.enable');
    await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    return await fn(page, browser);
  } finally {
    await browser.close();
  }
}

async function cpuOver(browser, page, framesExpression) {
  const f0 = await page.evaluate(framesExpression);
  const c0 = treeCpuMs(browser.child.pid);
  await sleep(seconds * 1000);
  const c1 = treeCpuMs(browser.child.pid);
  const f1 = await page.evaluate(framesExpression);
  return { cpu: c1 - c0, fps: (f1 - f0) / seconds };
}

async function main() {
  const { server, url } = await startServer(path.join(webBuild, 'site'));
  let floorServer = null;
  try {
    floorServer = await startServer(path.join(webBuild, 'floor'));
    const first = [], again = [];
    for (let i = 0; i < runs; ++i) {
      const [fresh, back] = await withPage(async (page) => {
        await page.navigate(url);
        const a = await page.waitFor('window.zolbarixFirstPicture', 'the first picture');
        await sleep(2500);  // the folder written to IndexedDB
        await page.navigate(url);
        return [a, await page.waitFor('window.zolbarixFirstPicture', 'the first picture again')];
      });
      first.push(fresh);
      again.push(back);
    }
    console.log('first_picture_ms ' + median(first).toFixed(1));
    console.log('first_picture_again_ms ' + median(again).toFixed(1));
    console.log('first_picture_spread_ms ' + spread(first));
    console.log('first_picture_again_spread_ms ' + spread(again));

    const ini = path.join(work, 'StartUp.Ini');
    fs.writeFileSync(ini, 'unlim_lives ON\r\n');
    const play = [], floor = [];
    for (let i = 0; i < runs; ++i) {
      play.push(await withPage(async (page, browser) => {
        await page.navigate(url);
        await page.waitFor('window.zolbarixFirstPicture', 'the first picture');
        const { root } = await page.send('DOM.getDocument');
        const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#ini-file' });
        await page.send('DOM.setFileInputFiles', { nodeId, files: [ini] });
        await page.waitFor(`document.getElementById('status-text').textContent.includes('saved as')`, 'the upload');
        await page.evaluate(`document.getElementById('screen').focus()`);
        await page.press('Space', ' ', 32);
        await sleep(1500);
        return cpuOver(browser, page, 'window.zolbarixPresents');
      }));
      floor.push(await withPage(async (page, browser) => {
        await page.navigate(floorServer.url);
        await sleep(1500);
        return cpuOver(browser, page, 'window.floorFrames');
      }));
    }
    console.log('play_cpu_ms ' + median(play.map((r) => r.cpu)).toFixed(0));
    console.log('floor_cpu_ms ' + median(floor.map((r) => r.cpu)).toFixed(0));
    console.log('play_fps ' + median(play.map((r) => r.fps)).toFixed(1));
    console.log('floor_fps ' + median(floor.map((r) => r.fps)).toFixed(1));
  } finally {
    server.kill();
    if (floorServer) floorServer.server.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().then(() => process.exit(0), (e) => {
  console.error('measure: ' + e.message);
  process.exit(1);
});
