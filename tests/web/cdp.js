// A small client of the DevTools protocol for Debian's chromium, over the pipe chromium opens
// with --remote-debugging-pipe (file descriptors 3 and 4: JSON messages ended by a NUL byte).
// Needs nothing beside node: no WebSocket library, no browser download.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

class Browser {
  // Starts chromium headless with a fresh profile that is removed again by close().
  static async launch({ executable = '/usr/bin/chromium', width = 1280, height = 900, extraArgs = [] } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zolbarix-chromium-'));
    const args = [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-extensions', '--mute-audio',
      '--autoplay-policy=no-user-gesture-required', `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
      '--remote-debugging-pipe', ...extraArgs,
    ];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    args.push('about:blank');
    const child = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    child.stderr.on('data', (d) => { browser.stderr += d.toString(); });
    await browser.send('Target.getTargets');
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.stderr = '';
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.buffer = Buffer.alloc(0);
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    child.stdio[4].on('data', (chunk) => this.receive(chunk));
    child.on('exit', () => {
      for (const { reject } of this.pending.values()) reject(new Error('chromium ended: ' + this.stderr.slice(-2000)));
      this.pending.clear();
    });
  }

  receive(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    let end;
    while ((end = this.buffer.indexOf(0)) >= 0) {
      const message = JSON.parse(this.buffer.subarray(0, end).toString('utf8'));
      this.buffer = this.buffer.subarray(end + 1);
      if (message.id !== undefined) {
        const waiting = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (!waiting) continue;
        if (message.error) waiting.reject(new Error(waiting.method + ': ' + message.error.message));
        else waiting.resolve(message.result);
      } else {
        for (const listener of this.listeners) listener(message);
      }
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  on(listener) {
    this.listeners.push(listener);
  }

  // A new tab, attached: its send() goes to the page.
  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    return new Page(this, sessionId, targetId);
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 2000))]);
    } catch (e) {
      // Ended already.
    }
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 3000);
    await this.exited;
    clearTimeout(timer);
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.events = [];
    browser.on((m) => {
      if (m.sessionId === sessionId) {
        this.events.push(m);
        for (const w of this.waiters.splice(0)) w(m);
      }
    });
    this.waiters = [];
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  // The value of a JavaScript expression in the page (promises awaited).
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) {
      throw new Error('in the page: ' + (r.exceptionDetails.exception ? r.exceptionDetails.exception.description
                                                                     : r.exceptionDetails.text));
    }
    return r.result.value;
  }

  // Polls the expression until it is truthy; gives its value.
  waitFor(expression, what, timeoutMs = WAIT_MS) {
    return until(() => this.evaluate(expression), what, timeoutMs);
  }

  async navigate(url) {
    const loaded = this.nextEvent('Page.loadEventFired');
    await this.send('Page.navigate', { url });
    await loaded;
  }

  nextEvent(method) {
    return new Promise((resolve) => {
      const check = (m) => {
        if (m.method === method) resolve(m);
        else this.waiters.push(check);
      };
      this.waiters.push(check);
    });
  }

  // A key pressed or released with its DOM code, as a keyboard would send it.
  async key(type, code, key, keyCode, modifiers = 0) {
    await this.send('Input.dispatchKeyEvent', {
      type, code, key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, modifiers,
      text: type === 'keyDown' && key.length === 1 ? key : undefined,
    });
  }

  async press(code, key, keyCode, holdMs = 60, modifiers = 0) {
    await this.key('keyDown', code, key, keyCode, modifiers);
    await sleep(holdMs);
    await this.key('keyUp', code, key, keyCode, modifiers);
  }

  async mouse(type, x, y, button = 'left', buttons = 1) {
    await this.send('Input.dispatchMouseEvent', { type, x, y, button, buttons, clickCount: 1 });
  }

  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }
}

// Our server (scripts/web-serve.py) on 127.0.0.1, serving the folder, on a free port or the one given.
function startServer(folder, port = 0) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(__dirname, '../../scripts/web-serve.py'), folder, '--port', String(port)],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.on('data', (d) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(d.toString());
      if (m) resolve({ server, url: m[0] });
    });
    server.on('exit', (code) => reject(new Error('the server ended with status ' + code)));
  });
}

// Ends a child process and waits until it has gone.
function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  const gone = new Promise((r) => child.once('exit', r));
  child.kill();
  return gone;
}

function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

// How long a wait for something the page does may take before the test fails: the bound only
// ever decides a failure, so it is far above what a loaded two-core machine needs.
const WAIT_MS = 30000;

// Polls the (possibly async) test until it gives something truthy; gives that.
async function until(test, what, timeoutMs = WAIT_MS) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what}`);
    await sleep(50);
  }
}

module.exports = { Browser, Page, sleep, startServer, stop, until, WAIT_MS };
