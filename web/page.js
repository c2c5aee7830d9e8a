// The page around the game: it prepares the player's folder (kept in IndexedDB), starts the
// program (zolbarix-page.js) with the arguments of the button pressed, and answers what the
// program's backend (src/platform/WebBackend.cpp) asks through Module.zx: the canvas, the keys
// and the mouse, the focus, the waits for the next frame, the error box, the sound.
'use strict';

const FOLDER = '/player';
const CLIENT_W = 692, CLIENT_H = 482, DISPLAY_W = 640, DISPLAY_H = 400, MAX_SCALE = 8;

// The keyboard's physical keys (KeyboardEvent.code) by the window build's scancodes (SDL's, the
// USB keyboard usages). What each gives the game is the program's to say (setKeys): the
// virtual-key code the game reads, through the player's own keys.
const SCANCODES = (() => {
  const map = {
    Enter: 40, NumpadEnter: 88, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46,
    BracketLeft: 47, BracketRight: 48, Backslash: 49, IntlBackslash: 100, Semicolon: 51, Quote: 52,
    Backquote: 53, Comma: 54, Period: 55, Slash: 56, CapsLock: 57, PrintScreen: 70, ScrollLock: 71,
    Pause: 72, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77, PageDown: 78, ArrowRight: 79,
    ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumLock: 83, NumpadDivide: 84, NumpadMultiply: 85,
    NumpadSubtract: 86, NumpadAdd: 87, NumpadDecimal: 99, ContextMenu: 101, ControlLeft: 224,
    ShiftLeft: 225, AltLeft: 226, MetaLeft: 227, OSLeft: 227, ControlRight: 228, ShiftRight: 229,
    AltRight: 230, MetaRight: 231, OSRight: 231,
  };
  for (let i = 0; i < 26; ++i) map['Key' + String.fromCharCode(65 + i)] = 4 + i;
  for (let i = 1; i <= 9; ++i) {
    map['Digit' + i] = 29 + i;
    map['Numpad' + i] = 88 + i;
  }
  map.Digit0 = 39;
  map.Numpad0 = 98;
  for (let i = 1; i <= 12; ++i) map['F' + i] = 57 + i;
  return map;
})();
const $ = (id) => document.getElementById(id);
const canvas = $('screen');
const stage = $('stage');
const context2d = canvas.getContext('2d', { alpha: false });

// The client area as a window shows it before the first picture: the display black, the face
// colour around it.
function clearCanvas(face = 0xd4d0c8) {
  context2d.fillStyle = '#' + (face & 0xffffff).toString(16).padStart(6, '0');
  context2d.fillRect(0, 0, CLIENT_W, CLIENT_H);
  context2d.fillStyle = '#000';
  context2d.fillRect(0, 0, DISPLAY_W, DISPLAY_H);
}

function setStatus(text) {
  $('status-text').textContent = text;
}

// --- The canvas at the largest whole scale that fits, in device pixels -----------------------

// In fullscreen, as in the window's, the display alone (640 x 400) fills the screen, centred on
// black; the face strips are cut off. A page too small for scale 1 gets the picture made smaller
// to fit, smoothed (pixels cannot stay whole there); from scale 1 up the scales are whole.
function layout() {
  const ratio = window.devicePixelRatio || 1;
  const full = document.fullscreenElement === stage;
  const w = stage.clientWidth * ratio, h = stage.clientHeight * ratio;
  const shownW = full ? DISPLAY_W : CLIENT_W, shownH = full ? DISPLAY_H : CLIENT_H;
  const fits = Math.min(w / shownW, h / shownH);
  const scale = fits >= 1 ? Math.min(MAX_SCALE, Math.floor(fits)) : Math.max(0.1, fits);
  canvas.classList.toggle('smooth', scale < 1);
  canvas.style.width = (CLIENT_W * scale) / ratio + 'px';
  canvas.style.height = (CLIENT_H * scale) / ratio + 'px';
  const frame = $('frame');
  frame.style.width = (shownW * scale) / ratio + 'px';
  frame.style.height = (shownH * scale) / ratio + 'px';
  canvas.dataset.scale = String(scale);
}
window.addEventListener('resize', layout);
document.addEventListener('fullscreenchange', layout);
layout();

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (stage.requestFullscreen) {
    stage.requestFullscreen().catch(() => {});
  }
}
$('fullscreen').addEventListener('click', () => {
  toggleFullscreen();
  canvas.focus();
});

// The rules' "active window": the frames run while the page is seen and the browser's window has
// the focus, as the native game's run while its window has it; a click on one of the page's own
// buttons does not make the game's window inactive. Until the first picture the page counts as
// active while it is seen, so that a page opened without the focus shows the title as a window
// opened behind another does.
function pageActive(s) {
  return document.visibilityState === 'visible' && (document.hasFocus() || !s.shown);
}

// --- Sound: off until the switch is turned on (a browser starts audio only after a gesture) --

const sound = {
  context: null,
  gain: null,
  level: 0.6,
  clips: new Map(),   // number -> {samples, rate}
  buffers: new Map(), // number -> AudioBuffer
  voices: [],
  on: false,
  ensure() {
    if (!this.on) return false;
    if (!this.context) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return false;
      this.context = new Context();
      this.gain = this.context.createGain();
      this.gain.connect(this.context.destination);
    }
    this.gain.gain.value = this.level;
    if (this.context.state === 'suspended') this.context.resume().catch(() => {});
    return true;
  },
  buffer(number) {
    let b = this.buffers.get(number);
    if (b) return b;
    const clip = this.clips.get(number);
    if (!clip) return null;
    b = this.context.createBuffer(1, clip.samples.length, clip.rate);
    const data = b.getChannelData(0);
    for (let i = 0; i < clip.samples.length; ++i) data[i] = clip.samples[i] / 32768;
    this.buffers.set(number, b);
    return b;
  },
  play(numbers) {
    if (!this.ensure()) return;
    for (const n of numbers) {
      const b = this.buffer(n);
      if (!b) continue;
      // 24 voices, as the window's mixer: when every one is busy the oldest gives way.
      if (this.voices.length >= 24) this.voices.shift().stop();
      const source = this.context.createBufferSource();
      source.buffer = b;
      source.connect(this.gain);
      source.onended = () => {
        const i = this.voices.indexOf(source);
        if (i >= 0) this.voices.splice(i, 1);
      };
      this.voices.push(source);
      source.start();
    }
  },
  silence() {
    for (const v of this.voices.splice(0)) v.stop();
  },
};
$('mouse').addEventListener('change', () => canvas.focus());
$('sound').addEventListener('change', (e) => {
  sound.on = e.target.checked;
  if (sound.on) sound.ensure();
  else sound.silence();
  canvas.focus();
});

// --- One run of the program -------------------------------------------------------------------

// What the backend asks for. A new one for every run; the old one is left with its program.
// Game pads ----------------------------------------------------------------------------------------
// The browser's Gamepad API with its standard mapping, read as the window reads SDL's game
// controllers: the buttons in the program's order (Pad.h: a, b, x, y, back, guide, start,
// leftstick, rightstick, leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright), as the
// standard mapping numbers them, and the left stick's X axis.
const PAD_STANDARD_BUTTONS = [0, 1, 2, 3, 8, 16, 9, 10, 11, 4, 5, 12, 13, 14, 15];

// The first pad of the standard mapping that is connected, or null.
function firstGamepad() {
  const pads = typeof navigator.getGamepads === 'function' ? navigator.getGamepads() : [];
  for (const pad of pads || []) {
    if (pad && pad.connected && pad.mapping === 'standard') return pad;
  }
  return null;
}

// out: attached, the 15 buttons, the stick's X in -1000..1000 (17 numbers).
function readGamepad(out) {
  out.fill(0);
  const pad = firstGamepad();
  if (!pad) return;
  out[0] = 1;
  PAD_STANDARD_BUTTONS.forEach((index, i) => {
    const button = pad.buttons[index];
    out[1 + i] = button && (button.pressed || button.value > 0.5) ? 1 : 0;
  });
  const x = pad.axes.length > 0 ? Number(pad.axes[0]) : 0;
  out[16] = Number.isFinite(x) ? Math.round(Math.max(-1, Math.min(1, x)) * 1000) : 0;
}

class Session {
  constructor(program) {
    this.program = program;
    this.opened = false;
    this.closeRequested = false;
    this.finished = false;
    this.code = null;
    this.keyCodes = new Int16Array(512);  // by scancode: the code the game gets, -1 the screenshot
    this.held = new Set();      // scancodes of the keys down now
    this.pressed = new Set();   // scancodes pressed since the last reading
    this.keyPresses = [];       // every press not yet taken, in order: [code, ctrl, shift]
    this.mouse = { x: -1, y: -1, held: [false, false], clicked: [false, false] };
    this.screenshots = 0;
    this.quits = 0;             // Ctrl+Q presses not yet taken
    this.hideCursor = false;
    this.waiting = null;        // {resolve, frame, timer}
    this.clock = 0;             // the program's clock, in ms, never going back
    this.frameStamp = null;     // the animation frame that resumed the program, while frames run
    this.box = null;            // resolves the error box
    this.image = null;
    this.imageKey = null;
    this.onEnded = null;
    this.listeners = [];
  }

  listen(target, type, handler, options) {
    target.addEventListener(type, handler, options);
    this.listeners.push([target, type, handler, options]);
  }

  // Called by the backend -----------------------------------------------------------------------

  open(caption, face) {
    document.title = caption;
    this.opened = true;
    clearCanvas(face);
    const keyHandler = (down) => (e) => this.key(e, down);
    this.listen(canvas, 'keydown', keyHandler(true));
    this.listen(canvas, 'keyup', keyHandler(false));
    this.listen(canvas, 'blur', () => {
      this.releaseAll();
      this.wake();
    });
    this.listen(canvas, 'focus', () => this.wake());
    this.listen(document, 'visibilitychange', () => this.wake());
    this.listen(window, 'blur', () => {
      this.releaseAll();
      this.wake();
    });
    this.listen(window, 'focus', () => this.wake());
    this.listen(canvas, 'mousemove', (e) => this.pointer(e));
    this.listen(canvas, 'mouseleave', () => {
      this.mouse.x = this.mouse.y = -1;
    });
    this.listen(canvas, 'mousedown', (e) => {
      canvas.focus();
      this.pointer(e);
      const slot = e.button === 0 ? 0 : e.button === 2 ? 1 : -1;
      if (slot >= 0) this.mouse.held[slot] = this.mouse.clicked[slot] = true;
      e.preventDefault();
    });
    this.listen(window, 'mouseup', (e) => {
      const slot = e.button === 0 ? 0 : e.button === 2 ? 1 : -1;
      if (slot >= 0) this.mouse.held[slot] = false;
    });
    this.listen(canvas, 'contextmenu', (e) => e.preventDefault());
    canvas.focus();
  }

  close() {
    this.opened = false;
    this.releaseAll();
  }

  // The rules' "active window" (see pageActive).
  active() {
    return this.opened && pageActive(this);
  }

  // The program's clock. While frames run it reads the time of the animation frame the program
  // runs in, so that frames 16 ms apart land on successive animation frames however late in its
  // frame the browser calls us; otherwise the time now.
  now() {
    const t = this.frameStamp !== null && this.active() ? this.frameStamp : performance.now();
    this.clock = Math.max(this.clock, t);
    return this.clock;
  }

  // Each key's code from now on (the player's keys, and every key its own while the options
  // screen waits for one).
  setKeys(codes) {
    this.keyCodes = codes;
  }

  // Read through the keys as they are now: a key held across a change gives its new code.
  readKeys(out) {
    out.fill(0);
    for (const keys of [this.held, this.pressed])
      for (const sc of keys) {
        const vk = this.keyCodes[sc];
        if (vk > 0 && vk < 256) out[vk] = 1;
      }
    this.pressed.clear();
  }

  readMouse(out) {
    out[0] = this.mouse.x;
    out[1] = this.mouse.y;
    out[2] = this.mouse.held[0] || this.mouse.clicked[0] ? 1 : 0;
    out[3] = this.mouse.held[1] || this.mouse.clicked[1] ? 1 : 0;
    this.mouse.clicked[0] = this.mouse.clicked[1] = false;
  }

  present(heap, pointer, rects) {
    // The program's memory may have grown (and moved) since the last picture.
    if (!this.image || this.imageKey !== heap.buffer || this.imagePointer !== pointer) {
      this.image = new ImageData(new Uint8ClampedArray(heap.buffer, pointer, DISPLAY_W * DISPLAY_H * 4), DISPLAY_W,
                                 DISPLAY_H);
      this.imageKey = heap.buffer;
      this.imagePointer = pointer;
    }
    this.presents = (this.presents || 0) + 1;
    window.zolbarixPresents = this.presents;
    for (let i = 0; i < rects.length; i += 4)
      context2d.putImageData(this.image, 0, 0, rects[i], rects[i + 1], rects[i + 2] - rects[i], rects[i + 3] - rects[i + 1]);
    if (!this.shown) {
      this.shown = true;
      window.zolbarixFirstPicture = performance.now();
      setStatus(this.describe());
    }
  }

  hideCursorOverDisplay() {
    this.hideCursor = true;
  }

  setFullscreen(on) {
    if (on !== this.isFullscreen()) toggleFullscreen();
  }

  isFullscreen() {
    return document.fullscreenElement === stage;
  }

  takeScreenshotRequest() {
    if (this.screenshots === 0) return false;
    --this.screenshots;
    return true;
  }

  takeQuitRequest() {
    if (this.quits === 0) return false;
    --this.quits;
    return true;
  }

  takeKeyPress(out) {
    const press = this.keyPresses.shift();
    if (!press) return false;
    out.set(press);
    return true;
  }

  readPad(out) {
    readGamepad(out);
  }

  // Resolves on the first animation frame at or after the time (at most one a frame, so never
  // more than one every 16 ms at 60 Hz), or on a timer while the page makes no frames (hidden or
  // without the focus). A change of focus or visibility ends the wait at once.
  waitUntil(until) {
    return new Promise((resolve) => {
      const w = { resolve, frame: 0, timer: 0 };
      this.waiting = w;
      const step = (stamp) => {
        if (this.waiting !== w) return;
        // The tests hold the program after a given number of pictures, to read the canvas.
        if (window.zolbarixHoldAt && this.presents >= window.zolbarixHoldAt) {
          w.timer = setTimeout(step, 20);
          return;
        }
        const now = stamp !== undefined ? stamp : performance.now();
        if (now >= until) {
          this.frameStamp = stamp !== undefined ? stamp : null;
          this.finishWait();
          return;
        }
        if (this.active()) {
          w.frame = requestAnimationFrame(step);
        } else {
          w.timer = setTimeout(() => step(), Math.max(1, Math.min(until - now, 1000)));
        }
      };
      step();
    });
  }

  finishWait() {
    const w = this.waiting;
    if (!w) return;
    this.waiting = null;
    if (w.frame) cancelAnimationFrame(w.frame);
    if (w.timer) clearTimeout(w.timer);
    w.resolve();
  }

  wake() {
    this.frameStamp = null;
    this.finishWait();
  }

  errorBox(caption, text) {
    return new Promise((resolve) => {
      $('box-caption').textContent = caption;
      $('box-text').textContent = text;
      $('box').hidden = false;
      this.releaseAll();
      const ok = $('box-ok');
      const done = () => {
        ok.removeEventListener('click', done);
        $('box').hidden = true;
        this.box = null;
        canvas.focus();
        resolve();
      };
      this.box = done;
      ok.addEventListener('click', done);
      ok.focus();
    });
  }

  ended(code) {
    if (this.finished) return;
    this.finished = true;
    this.code = code;
    this.opened = false;
    for (const [target, type, handler, options] of this.listeners) target.removeEventListener(type, handler, options);
    this.listeners = [];
    this.finishWait();
    if (this.box) this.box();
    $('box').hidden = true;
    if (this.onEnded) this.onEnded(code);
  }

  audioOpen(volume) {
    sound.level = volume / 100;
    sound.clips.clear();
    sound.buffers.clear();
  }

  audioVolume(volume) {
    sound.level = volume / 100;
    if (sound.gain) sound.gain.gain.value = sound.level;
  }

  audioClip(number, samples, rate) {
    sound.clips.set(number, { samples: Int16Array.from(samples), rate });
  }

  audioPlay(numbers) {
    sound.play(numbers);
  }

  audioSilence() {
    sound.silence();
  }

  // The page's events -----------------------------------------------------------------------------

  key(e, down) {
    const sc = SCANCODES[e.code];
    const vk = sc === undefined ? 0 : this.keyCodes[sc];
    // F11 and Alt+Enter switch fullscreen, the screenshot key (F12 unless the player chose
    // another) saves a screenshot: the page's, not the game's.
    if (down && (e.code === 'F11' || ((e.code === 'Enter' || e.code === 'NumpadEnter') && e.altKey))) {
      if (!e.repeat) toggleFullscreen();
      e.preventDefault();
      return;
    }
    // Ctrl+Q quits on every screen, as in the window.
    if (e.code === 'KeyQ' && e.ctrlKey) {
      if (down && !e.repeat) {
        ++this.quits;
        this.wake();
      }
      e.preventDefault();
      return;
    }
    if (vk === -1) {
      if (down && !e.repeat) ++this.screenshots;
      e.preventDefault();
      return;
    }
    if (vk <= 0) return;
    if (down) {
      this.held.add(sc);
      this.pressed.add(sc);
      // Each press counts, however short; more than a frame could leave waiting are dropped.
      if (!e.repeat && this.keyPresses.length < 64) this.keyPresses.push([vk, e.ctrlKey ? 1 : 0, e.shiftKey ? 1 : 0]);
    } else {
      this.held.delete(sc);
    }
    // The game's keys never scroll or act on the page. Shortcuts with Ctrl or the command key
    // stay the browser's, except the editor's Ctrl+S, Ctrl+Z and Ctrl+Y; so do F4 to F10 while
    // each gives its own code (111 + its number). F1 to F3 open the game's own screens.
    const shortcut = (e.ctrlKey || e.metaKey) && !['KeyS', 'KeyZ', 'KeyY'].includes(e.code);
    const fn = /^F([4-9]|10)$/.exec(e.code);
    const browserKey = fn !== null && vk === 111 + Number(fn[1]);
    if (!shortcut && !browserKey) e.preventDefault();
  }

  pointer(e) {
    const rect = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - rect.left) * CLIENT_W) / rect.width);
    const y = Math.floor(((e.clientY - rect.top) * CLIENT_H) / rect.height);
    const inside = x >= 0 && y >= 0 && x < CLIENT_W && y < CLIENT_H;
    this.mouse.x = inside ? x : -1;
    this.mouse.y = inside ? y : -1;
    canvas.style.cursor = this.hideCursor && inside && x < DISPLAY_W && y < DISPLAY_H ? 'none' : 'default';
  }

  releaseAll() {
    this.held.clear();
    this.pressed.clear();
    this.keyPresses = [];
    this.mouse.held = [false, false];
    this.mouse.clicked = [false, false];
  }

  describe() {
    const how = this.program.args[0] === '--edit' ? 'Ctrl+S saves, Escape quits' :
        this.program.args[0] === '--play' ? 'Escape ends it' : 'Escape in play ends the program';
    return 'Running: ' + this.program.label + '. The picture takes the keys when clicked; ' + how + '.';
  }
}

// --- The folder -----------------------------------------------------------------------------------

const defaults = {};  // ZOLBA_PC.WAD and StartUp.Ini as served beside the page

async function fetchDefaults() {
  for (const [name, bytes] of await Promise.all(window.zolbarixLoads.files)) defaults[name] = bytes;
}

// The program is compiled once (index.html starts it) and made anew for every run from that.
function instantiateWasm(imports, receive) {
  window.zolbarixLoads.program.then((compiled) => WebAssembly.instantiate(compiled, imports)
      .then((instance) => receive(instance, compiled)))
      .catch((e) => setStatus('The program could not be loaded: ' + e));
  return {};
}

// The database index.html opened for the folder, given to the program's file system when it is
// laid out as that expects (else, or when it could not be opened, the file system opens its own).
function handOverFolder(IDBFS) {
  if (!window.zolbarixLoads.folder || IDBFS.dbs[FOLDER]) return Promise.resolve();
  return window.zolbarixLoads.folder.then((db) => {
    if (db.version === IDBFS.DB_VERSION && db.objectStoreNames.contains(IDBFS.DB_STORE_NAME)) IDBFS.dbs[FOLDER] = db;
    else db.close();
  }, () => {});
}

let module = null;      // the program of the current run (its file system holds the folder)
let session = null;
let syncing = null;
let syncAgain = false;

// Writes the folder to IndexedDB; one write at a time, the last request always served.
function saveFolder() {
  if (!module) return Promise.resolve();
  if (syncing) {
    syncAgain = true;
    return syncing;
  }
  const m = module;
  syncing = new Promise((resolve) => m.FS.syncfs(false, () => resolve())).then(() => {
    syncing = null;
    if (syncAgain) {
      syncAgain = false;
      return saveFolder();
    }
  });
  return syncing;
}

// Compared four bytes at a time where both lie on a word's boundary (the archive, at every
// start, is half a megabyte).
function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  let from = 0;
  if (a.byteOffset % 4 === 0 && b.byteOffset % 4 === 0) {
    const words = a.length >> 2;
    const wa = new Uint32Array(a.buffer, a.byteOffset, words), wb = new Uint32Array(b.buffer, b.byteOffset, words);
    for (let i = 0; i < words; ++i) if (wa[i] !== wb[i]) return false;
    from = words * 4;
  }
  for (let i = from; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// The folder's files into the program's file system. The first run takes them as index.html
// read them while the page loaded, when that was the database handed over: each laid out by the
// file system's own routine, in the order its own reading takes (a folder before what it holds),
// so that the folder is the same as if the file system had read it itself. Every later run, and
// a first one without that reading, has the file system read the database.
async function readFolder(m) {
  const kept = window.zolbarixLoads.kept;
  window.zolbarixLoads.kept = null;
  const handedOver = kept && m.IDBFS.dbs[FOLDER] === (await window.zolbarixLoads.folder.catch(() => null));
  const entries = handedOver ? await kept.catch(() => null) : null;
  if (!entries) {
    await new Promise((resolve, reject) => m.FS.syncfs(true, (err) => (err ? reject(err) : resolve())));
    return;
  }
  for (const [path, entry] of entries.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))) {
    m.IDBFS.storeLocalEntry(path, entry, (err) => {
      if (err) throw err;
    });
  }
}

function exists(FS, path) {
  return FS.analyzePath(path).exists;
}

function listFolder(FS) {
  return FS.readdir(FOLDER).filter((n) => n !== '.' && n !== '..').map((name) => {
    const st = FS.stat(FOLDER + '/' + name);
    return { name, size: st.size, mtime: st.mtime.getTime(), dir: FS.isDir(st.mode) };
  }).filter((f) => !f.dir);
}

function readFile(name) {
  return module.FS.readFile(FOLDER + '/' + name);
}

function writeFile(name, bytes) {
  module.FS.writeFile(FOLDER + '/' + name, bytes);
  return saveFolder();
}

// A file name of the folder: the base name only, as the game takes no directory part.
function folderName(name) {
  return String(name).replace(/^.*[\\/]/, '');
}

function download(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function newest(filter) {
  const files = listFolder(module.FS).filter((f) => filter(f.name)).sort((a, b) => b.mtime - a.mtime);
  return files.length ? files[0].name : null;
}

// --- Starting and ending runs --------------------------------------------------------------------------

let lastProgram = { args: [], label: 'the game' };
let starting = null;

function stamp() {
  const d = new Date(), two = (n) => String(n).padStart(2, '0');
  return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) + two(d.getMinutes()) +
      two(d.getSeconds());
}

// Ends the running program as the window's close box does, and waits for it to end.
function stopRunning() {
  const s = session;
  if (!s || s.finished) return Promise.resolve();
  return new Promise((resolve) => {
    const before = s.onEnded;
    s.onEnded = (code) => {
      if (before) before(code);
      resolve();
    };
    s.closeRequested = true;
    if (s.box) s.box();
    s.wake();
    // A program stuck in a wait of its own is left behind after a while.
    setTimeout(resolve, 3000);
  });
}

async function start(program) {
  if (starting) await starting;
  starting = (async () => {
    await stopRunning();
    if (module) await saveFolder();
    $('ended').hidden = true;
    lastProgram = program;
    const s = new Session(program);
    performance.mark('zolbarix-instantiate');
    // The folder's database is made ready while the program is made: the file system is there as
    // soon as the program's script has run (preInit), before its code is ready.
    let folderOpen = null;
    const moduleArg = {
      zx: s,
      instantiateWasm,
      // The program's name, which gives the error box its caption, as natively.
      thisProgram: 'zolbarix',
      print: (line) => {
        console.log(line);
        if (program.output) program.output.push(line);
      },
      printErr: (line) => {
        console.log(line);
        setStatus(line);
        keepErrorLine(s, line);
      },
      preInit: () => {
        moduleArg.FS.mkdir(FOLDER);
        moduleArg.FS.mount(moduleArg.IDBFS, {}, FOLDER);
        folderOpen = handOverFolder(moduleArg.IDBFS);
      },
    };
    const m = await ZolbarixProgram(moduleArg);
    performance.mark('zolbarix-instantiated');
    // The files are read into the program's memory, which is there once it is instantiated.
    await folderOpen;
    await readFolder(m);
    // The archive of this page, and the default settings when the player has none.
    const wad = FOLDER + '/ZOLBA_PC.WAD';
    if (!exists(m.FS, wad) || !sameBytes(m.FS.readFile(wad), defaults['ZOLBA_PC.WAD'])) m.FS.writeFile(wad, defaults['ZOLBA_PC.WAD']);
    if (!exists(m.FS, FOLDER + '/StartUp.Ini')) m.FS.writeFile(FOLDER + '/StartUp.Ini', defaults['StartUp.Ini']);
    m.FS.chdir(FOLDER);
    if (program.prepare) program.prepare(m.FS);
    performance.mark('zolbarix-folder');
    module = m;
    session = s;
    window.zolbarixPresents = 0;
    window.zolbarixRuns = (window.zolbarixRuns || 0) + 1;
    const run = window.zolbarixRuns;
    s.onEnded = (code) => {
      window.zolbarixEnded = Math.max(window.zolbarixEnded || 0, run);
      saveFolder();
      if (program.ended) return program.ended(code);
      $('ended-text').textContent = 'The program has ended' + (code ? ' (exit status ' + code + ')' : '') + '.';
      showErrorLines(s, code);
      $('ended').hidden = false;
      $('again').focus();
      setStatus('Ended: ' + program.label + '.');
    };
    setStatus(s.describe());
    clearCanvas();
    // The mouse steers in the games the page starts, not in the editor or a replay.
    const steer = $('mouse').checked && !['--edit', '--play'].includes(program.args[0]) ? ['--mouse'] : [];
    // The game opens the sound unless the player's zolbarix.conf says sound = off.
    const args = steer.concat(keptRunArgs(program), program.args);
    window.zolbarixStarted = performance.now();
    m.callMain(args);
  })();
  try {
    await starting;
  } catch (e) {
    setStatus('The game could not start: ' + e);
  } finally {
    starting = null;
  }
}

// Whatever the program wrote is kept every few seconds, and when the page goes away.
setInterval(() => {
  if (session && !session.finished) saveFolder();
}, 2000);
window.addEventListener('pagehide', () => saveFolder());

// --- The buttons ----------------------------------------------------------------------------------------------

$('play').addEventListener('click', () => start({ args: [], label: 'the game' }));
$('record').addEventListener('click', () => start(recording()));
$('editor').addEventListener('click', () => start({ args: ['--edit'], label: 'the level editor on PALYAK.DAT' }));
$('stop').addEventListener('click', () => stopRunning());
$('again').addEventListener('click', () => start(lastProgram.renew ? lastProgram.renew() : lastProgram));

async function uploaded(input, nameOf, then) {
  const file = input.files && input.files[0];
  input.value = '';
  if (!file || !module) return;
  const name = nameOf(file);
  await writeFile(name, new Uint8Array(await file.arrayBuffer()));
  setStatus(file.name + ' saved as ' + name + ' in the folder.');
  if (then) then(name);
  else canvas.focus();
}
$('replay-file').addEventListener('change', (e) => watchReplay(e.target));
$('level-file').addEventListener('change', (e) => uploaded(e.target, () => 'PALYAK.DAT'));
$('ini-file').addEventListener('change', (e) => uploaded(e.target, () => 'StartUp.Ini'));

function showFiles() {
  const table = $('file-list');
  table.textContent = '';
  for (const f of listFolder(module.FS).sort((a, b) => a.name.localeCompare(b.name))) {
    const row = table.insertRow();
    const link = document.createElement('a');
    link.href = '#';
    link.textContent = f.name;
    link.addEventListener('click', (e) => {
      e.preventDefault();
      download(f.name, readFile(f.name));
    });
    row.insertCell().appendChild(link);
    const size = row.insertCell();
    size.className = 'size';
    size.textContent = f.size.toLocaleString('en') + ' bytes';
  }
  const ini = FOLDER + '/StartUp.Ini';
  $('ini-text').value = exists(module.FS, ini) ? new TextDecoder('latin1').decode(module.FS.readFile(ini)) : '';
  $('files').hidden = false;
}
function quick(name) {
  if (name && exists(module.FS, FOLDER + '/' + name)) {
    download(name, readFile(name));
  } else {
    setStatus('There is no such file in the folder yet.');
  }
}
$('folder').addEventListener('click', () => module && showFiles());
$('files-close').addEventListener('click', () => {
  $('files').hidden = true;
  canvas.focus();
});
$('get-log').addEventListener('click', () => quick('LOG_FILE.TXT'));
$('get-replay').addEventListener('click', () => quick(newest((n) => /\.zxr$/i.test(n))));
$('get-shot').addEventListener('click', () => quick(newest((n) => /^zolbarix-.*\.png$/i.test(n))));
$('get-levels').addEventListener('click', () => quick('PALYAK.DAT'));
$('ini-save').addEventListener('click', async () => {
  // The game ends a line only at CR: the text is saved with CR LF line ends.
  const text = $('ini-text').value.replace(/\r\n?/g, '\n').replace(/\n/g, '\r\n');
  const bytes = Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff);
  await writeFile('StartUp.Ini', bytes);
  setStatus('StartUp.Ini saved; it is read at every new game.');
  showFiles();
});
$('reset').addEventListener('click', async () => {
  if (!confirmReset()) return;
  await stopRunning();
  for (const f of listFolder(module.FS)) module.FS.unlink(FOLDER + '/' + f.name);
  await saveFolder();
  $('files').hidden = true;
  setStatus('The folder is back to the defaults.');
  start({ args: [], label: 'the game' });
});

// --- The kept games and the hall of fame -----------------------------------------------------------------

// With the switch on, a game started with Play is kept in the folder's runs/.
function keptRunArgs(program) {
  return $('keep-runs').checked && program.args.length === 0 ? ['--keep-runs'] : [];
}
$('keep-runs').checked = localStorage.getItem('zolbarix-keep-runs') === 'on';
$('keep-runs').addEventListener('change', (e) => {
  localStorage.setItem('zolbarix-keep-runs', e.target.checked ? 'on' : 'off');
  canvas.focus();
});

// The program verifies what runs/ holds (each run once) and prints the hall, which is shown here.
function showHall() {
  const output = [];
  start({
    args: ['--hall'],
    label: 'the hall of fame',
    output,
    ended: async () => {
      await showHallLines(output);
      $('hall-box').hidden = false;
      $('hall-close').focus();
      setStatus('The hall of fame of the folder\'s runs/.');
    },
  });
}
$('hall').addEventListener('click', () => showHall());

// Served by a score server (zolbarix-server --web-root: the page under /play/, the API beside
// it), each ranked game of the hall gets a Submit button that sends its run there. Anywhere else
// (make web-serve, a static host, offline) the hall stays text: a page outside /play/ does not
// ask at all (a static host's 404 would be an error in the player's console), and one under it
// takes only an answer that is JSON of boards.
let scoreServer = null;
function servedByScoreServer() {
  if (!location.pathname.startsWith('/play/')) return Promise.resolve(false);
  if (!scoreServer) {
    scoreServer = fetch('/api/boards', { cache: 'no-store' })
      .then((r) => (r.ok ? r.json() : null))
      .then((j) => !!j && Array.isArray(j.boards))
      .catch(() => false);
  }
  return scoreServer;
}

// The hall's text, a ranked game's line ("   1. score ...  runs/NAME.zxr") with its button.
async function showHallLines(lines) {
  const box = $('hall-text');
  box.textContent = '';
  const server = await servedByScoreServer();
  for (const line of lines) {
    const ranked = server && /^ +\d+\. score .*  runs\/([0-9]{8}-[0-9]{6}(-[0-9]+)?\.zxr)$/.exec(line);
    box.appendChild(document.createTextNode(ranked ? line + '  ' : line));
    if (ranked) {
      const button = document.createElement('button');
      button.className = 'submit';
      button.textContent = 'Submit';
      button.title = 'Send this run to the score server that serves this page, which plays it again before it ranks it';
      const verdict = document.createElement('span');
      verdict.className = 'verdict';
      button.addEventListener('click', () => submitRun(ranked[1], button, verdict));
      box.append(button, ' ', verdict);
    }
    box.appendChild(document.createTextNode('\n'));
  }
}

// The player's name on the server's boards: asked for once, kept by the browser.
const NAME_KEY = 'zolbarix-name';
function playerName() {
  let name = localStorage.getItem(NAME_KEY);
  if (!name) {
    name = (window.prompt('Your name on the score server\'s boards (1 to 16 characters):') || '').trim();
    if (name) localStorage.setItem(NAME_KEY, name);
  }
  return name;
}

// Posts runs/NAME with the player's name, then shows the server's verdict once it comes.
async function submitRun(name, button, verdict) {
  const player = playerName();
  if (!player) return;
  let bytes;
  try {
    bytes = readFile('runs/' + name);
  } catch (e) {
    verdict.textContent = 'runs/' + name + ' is no longer in the folder';
    return;
  }
  button.disabled = true;
  verdict.textContent = 'sending...';
  try {
    const sent = await fetch('/api/runs?name=' + encodeURIComponent(player), {
      method: 'POST', body: bytes, headers: { 'Content-Type': 'application/octet-stream' } });
    const taken = await sent.json().catch(() => ({}));
    if (sent.status !== 202) {
      // A name the server refuses is asked for again at the next Submit.
      if (sent.status === 400 && /name/.test(taken.error || '')) localStorage.removeItem(NAME_KEY);
      verdict.textContent = 'not taken: ' + (taken.error || 'the server answered ' + sent.status);
      button.disabled = false;
      return;
    }
    verdict.textContent = 'sent as run ' + taken.id + ', waiting for its verdict...';
    // As long as zolbarix --submit waits: ten minutes.
    for (let tries = 0; tries < 1200; ++tries) {
      const run = await (await fetch(taken.url, { cache: 'no-store' })).json().catch(() => ({}));
      if (run.state === 'verified') {
        const games = ((run.facts || {}).games || []).map((g) => 'score ' + g.score + ', ' + g.category);
        verdict.textContent = 'run ' + taken.id + ' verified' + (games.length ? ': ' + games.join('; ') : '');
        return;
      }
      if (run.state === 'rejected') {
        verdict.textContent = 'run ' + taken.id + ' rejected: ' + run.reason;
        return;
      }
      await new Promise((r) => setTimeout(r, 500));
    }
    verdict.textContent = 'run ' + taken.id + ': no verdict yet (' + taken.url + ' will have it)';
  } catch (e) {
    verdict.textContent = 'not sent: the score server could not be reached (' + e.message + ')';
    button.disabled = false;
  }
}
$('hall-close').addEventListener('click', () => {
  $('hall-box').hidden = true;
  canvas.focus();
});

// --- Recordings, watched replays, the reset, the error lines -----------------------------------------

// The run's lines on standard error, the last few kept for the page's message at its end.
const ERROR_LINES = 12;
function keepErrorLine(s, line) {
  if (!s.errorLines) s.errorLines = [];
  s.errorLines.push(line);
  if (s.errorLines.length > ERROR_LINES) s.errorLines.shift();
}

// After a run that failed, what it said on standard error, as the window build's terminal shows it.
function showErrorLines(s, code) {
  const lines = code && s.errorLines ? s.errorLines : [];
  $('ended-errors').textContent = lines.join('\n');
  $('ended-errors').hidden = lines.length === 0;
}

// A name of the folder no file has: NAME-STAMP.EXT, then NAME-STAMP-2.EXT, and so on.
function freeName(prefix, extension) {
  const base = prefix + stamp();
  for (let n = 1; ; ++n) {
    const name = base + (n > 1 ? '-' + n : '') + extension;
    if (!module || !exists(module.FS, FOLDER + '/' + name)) return name;
  }
}

// Record: each run, Start again's too, into a new file.
function recording() {
  const name = freeName('zolbarix-', '.zxr');
  return { args: ['--record', name], label: 'the game, recorded into ' + name, renew: recording };
}

// A watched replay is never put in the player's folder: it lies in a folder of its own in memory
// (the game takes a replay from any folder), so a file named PALYAK.DAT or StartUp.Ini replaces
// nothing of the player's, and it is gone at the next reload.
const WATCHED = '/watched';
async function watchReplay(input) {
  const file = input.files && input.files[0];
  input.value = '';
  if (!file || !module) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  const name = folderName(file.name) || 'replay.zxr';
  const program = {
    args: ['--play', WATCHED + '/' + name],
    label: 'the replay ' + name,
    // Made again in every new program's file system (Start again).
    prepare: (FS) => {
      if (!exists(FS, WATCHED)) FS.mkdir(WATCHED);
      FS.writeFile(WATCHED + '/' + name, bytes);
    },
  };
  start(program);
}

// Reset the folder: only after the player has seen what goes.
function confirmReset() {
  const names = listFolder(module.FS).map((f) => f.name).sort((a, b) => a.localeCompare(b));
  if (names.length === 0) return true;
  return window.confirm('Reset the folder? These ' + names.length + ' files will be deleted from this browser for good:\n\n' +
                        names.join('\n') + '\n\nThe default StartUp.Ini and the archive come back at the next start.');
}

// --- Offline -----------------------------------------------------------------------------------------------

// The service worker (sw.js) keeps this build's files, so that the next visit starts without the
// network; asked for once the game runs, so that it never slows the first start. Pages opened
// from a file or a host without it simply go without.
function keepForOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('sw.js').catch((e) => console.log('The page is not kept for offline play: ' + e));
}

// --- The first start ----------------------------------------------------------------------------------------

(async () => {
  try {
    performance.mark('zolbarix-page');
    await fetchDefaults();
    performance.mark('zolbarix-defaults');
  } catch (e) {
    setStatus('The game\'s files could not be loaded: ' + e.message);
    return;
  }
  await start({ args: [], label: 'the game' });
  keepForOffline();
  // A score server's "watch" link (index.html?replay=/api/runs/N/replay): that run, fetched
  // from the server that serves this page, plays in the page. Only a run's own address is taken.
  const watched = new URLSearchParams(location.search).get('replay');
  const id = /^\/api\/runs\/([1-9][0-9]{0,17})\/replay$/.exec(watched || '');
  if (!watched) return;
  if (!id) {
    setStatus('The link does not name a run of this server.');
    return;
  }
  try {
    const answer = await fetch(watched);
    if (!answer.ok) throw new Error('the server answered ' + answer.status);
    const bytes = new Uint8Array(await answer.arrayBuffer());
    const name = 'server-run-' + id[1] + '.zxr';
    // Like a watched replay: kept apart from the player's folder, made again at Start again.
    await start({
      args: ['--play', WATCHED + '/' + name],
      label: 'run ' + id[1] + ' of the hall of fame',
      prepare: (FS) => {
        if (!exists(FS, WATCHED)) FS.mkdir(WATCHED);
        FS.writeFile(WATCHED + '/' + name, bytes);
      },
    });
  } catch (e) {
    setStatus('The run could not be fetched: ' + e.message);
  }
})();
