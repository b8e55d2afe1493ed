// The browser build played in headless chromium (WebGL 2 on SwiftShader) as a phone: a
// landscape touch screen, touch events only. Usage: node play.js BUILD_WEB_DIR [--native SKYBUS]
// It taps through the primary menus into level 1, holds GAS with one finger while steering with
// a second, pauses on a hidden page and resumes, reloads and restarts the browser and finds the
// progress kept, then plays the alternate flow's garage and first level, and wins that level to
// find its best run and ghost kept across a reload. Screenshots go to
// BUILD_WEB_DIR/test-shots and must not be blank. With --native, the game's CPU frame in level 1 is
// measured in both builds and the two figures printed (a measurement for the performance
// notes, not a pass or fail: timings on a shared machine belong to the benchmarks), and the
// committed desktop recordings (tests/web/recordings/) and one the browser makes are played in
// both builds, which must end with the same state hash.
// It also checks what the server sends (the game's files only, compressed), loads the game once
// at a phone's slow network and once offline and prints those timings against their budgets,
// and kills the browser at random moments after a saved change (KILL_ROUNDS rounds; --kill-rounds
// N runs only those, for a long series): a change committed 100 ms or more before the kill must
// be there after the restart, and the saves must never be damaged.
'use strict';
const { chromium } = require('playwright-core');
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { decodePng } = require('./png');

const build = path.resolve(process.argv[2] || 'build-web');
const nativeAt = process.argv.indexOf('--native');
const native = nativeAt > 0 ? process.argv[nativeAt + 1] : null;
const shots = path.join(build, 'test-shots');
const killAt = process.argv.indexOf('--kill-rounds');
const killOnly = killAt > 0 ? +process.argv[killAt + 1] : 0;
const KILL_ROUNDS = 4;          // settings changes killed in every run (scripts/web kill: a long series)
const DURABLE_MS = 100;         // a commit this old when the browser dies must have been kept
const SLOW_4G = { offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 93750 };
const BUDGET = { transferMB: 2.5, firstFrameSlow: 5000, menuSlow: 15000, menuOffline: 2000, saveP95: 100 };
const saveLatencies = [];       // ms from a commit to its IndexedDB transaction's `complete`, every page
const saveWriters = new Set();  // where the pages wrote their saves: "worker" (chromium has workers) or "page"
let heapPeak = 0;               // the largest wasm memory any page reported
const VIEW = { width: 844, height: 390 }; // a phone held sideways, in CSS pixels
const STEP_TIMEOUT = 300000; // SwiftShader draws a few frames a second; loading screens take a while

function fail(msg) { throw new Error(msg); }
function log(msg) { console.log('web-test: ' + msg); }

function serve() {
  return new Promise((resolve, reject) => {
    const p = spawn('python3', [path.join(__dirname, 'serve.py'), build, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    p.stdout.on('data', (d) => {
      const m = /:(\d+)\//.exec(d.toString());
      if (m) resolve({ proc: p, url: `http://127.0.0.1:${m[1]}/` });
    });
    p.on('exit', (c) => reject(new Error('server ended: ' + c)));
  });
}

async function launch(profile, scale) {
  return chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
           '--autoplay-policy=no-user-gesture-required'],
    viewport: VIEW, deviceScaleFactor: scale, hasTouch: true, isMobile: true,
  });
}

class Game {
  constructor(page) {
    this.page = page;
    this.errors = [];
    page.on('console', (m) => {
      const t = m.text();
      // The game's own error lines start "error: "; its other lines are notes on stderr.
      if (m.type() === 'error' && /^error: |abort|exception|uncaught/i.test(t)) this.errors.push(t);
      if (process.env.WEB_TEST_VERBOSE) console.log('page: ' + t);
    });
    page.on('pageerror', (e) => this.errors.push('page error: ' + e.message));
  }
  status() {
    return this.page.evaluate(() => window.skybusStatus || null).then((st) => {
      if (st && st.heapBytes > heapPeak) heapPeak = st.heapBytes;
      return st;
    });
  }
  // The save latencies this page measured (kept for the summary).
  async keepSaveFigures() {
    try {
      saveLatencies.push(...await this.page.evaluate(() => Module.skybusSaveLatencies.splice(0)));
      const st = await this.status();
      if (st && st.heapBytes > heapPeak) heapPeak = st.heapBytes;
      if (st && st.saveWriter) saveWriters.add(st.saveWriter);
    } catch (e) { /* a page that is gone has none */ }
  }
  async waitFor(what, fn, arg) {
    try {
      await this.page.waitForFunction(fn, arg, { timeout: STEP_TIMEOUT, polling: 100 });
    } catch (e) {
      fail(`${what}: not reached; last status ${JSON.stringify(await this.status())}; errors ${this.errors.join(' | ')}`);
    }
    return this.status();
  }
  // The scene called `name`, or one whose name ends with it (a flow's variant of the screen).
  scene(name) {
    return this.waitFor('scene ' + name, (n) => window.skybusStatus && window.skybusStatus.scene.endsWith(n), name);
  }
  // Waits until the control is on screen (and interactable), returns its rectangle.
  async control(p) {
    const s = await this.waitFor('control ' + p, (q) => window.skybusStatus && window.skybusStatus.controls.some(
      (c) => c.path === q && c.interactable !== false), p);
    return s.controls.find((c) => c.path === p);
  }
  async touchControl(name) {
    const s = await this.waitFor('touch control ' + name, (q) => window.skybusStatus &&
      window.skybusStatus.controls.some((c) => c.control === q), name);
    return s.controls.find((c) => c.control === name);
  }
  // Closes the full-screen ads over the game with their close box, as a player does.
  async closeAds() {
    for (let i = 0; i < 5; i++) {
      const ad = ((await this.status()) || { overlays: [] }).overlays.find((o) => o.fullScreen && o.close);
      if (!ad) return;
      log(`closing the full-screen "${ad.title}"`);
      await this.page.touchscreen.tap(ad.close.x + ad.close.w / 2, ad.close.y + ad.close.h / 2);
      const frame = (await this.status()).frame;
      await this.waitFor('a frame after closing', (f) => window.skybusStatus.frame > f + 2, frame);
    }
  }
  async tap(p) {
    await this.closeAds();
    const c = await this.control(p);
    await this.page.touchscreen.tap(c.x + c.w / 2, c.y + c.h / 2);
    return c;
  }
  // Lets `s` seconds of game time pass in a level (after the status `from`, else now); fails at
  // once, saying why, when the level is lost.
  async gameSeconds(s, from) {
    const t0 = (from || await this.status()).time;
    const st = await this.waitFor(`${s} s of game time`, (t) => window.skybusStatus.time >= t ||
      window.skybusStatus.lossCause > 0, t0 + s);
    if (st.time < t0 + s) fail(`${s} s of game time: the level was lost to ${lossOf(st)}`);
    return st;
  }
  // A screenshot of the game itself: taken again while a full-screen ad came up over it.
  async cleanShot(name) {
    for (let i = 0; ; i++) {
      await this.closeAds();
      const image = await this.shot(name);
      if (!(await this.status()).overlays.some((o) => o.fullScreen) || i === 3) return image;
    }
  }
  async shot(name) {
    fs.mkdirSync(shots, { recursive: true });
    const file = path.join(shots, name + '.png');
    const png = await this.page.screenshot({ path: file });
    const { width, height, pixels } = decodePng(png);
    // Not blank: many colours, and light and dark parts (a clear colour alone has one).
    const colours = new Set();
    let lo = 255, hi = 0;
    for (let i = 0; i < pixels.length; i += 4 * 7) {
      colours.add((pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | (pixels[i + 2] >> 3));
      const l = (pixels[i] * 3 + pixels[i + 1] * 6 + pixels[i + 2]) / 10;
      lo = Math.min(lo, l); hi = Math.max(hi, l);
    }
    if (colours.size < 40 || hi - lo < 60) fail(`${name}.png is blank (${colours.size} colours, light ${lo}..${hi})`);
    log(`screenshot ${name}.png ${width}x${height}: ${colours.size} colours`);
    return { width, height, pixels };
  }
}

// Fingers through the DevTools protocol (several at once): a press or a move lists every finger
// down; a lift lists only the finger that lifts (a touchEnd listing the fingers still down lifts
// one of those instead: lifting GAS while BRAKE is held let go of BRAKE).
class Fingers {
  constructor(cdp) { this.cdp = cdp; this.down = new Map(); }
  static point(id, p) { return { x: p.x, y: p.y, id, radiusX: 8, radiusY: 8, force: 1 }; }
  points() { return [...this.down].map(([id, p]) => Fingers.point(id, p)); }
  send(type, touchPoints) { return this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints }); }
  async press(id, x, y) { this.down.set(id, { x, y }); await this.send('touchStart', this.points()); }
  async move(id, x, y) { this.down.set(id, { x, y }); await this.send('touchMove', this.points()); }
  async lift(id) {
    const p = this.down.get(id);
    this.down.delete(id);
    await this.send('touchEnd', [Fingers.point(id, p)]);
  }
}

const centre = (c) => ({ x: c.x + c.w / 2, y: c.y + c.h / 2 });
const flat = (a, b) => [b[0] - a[0], b[2] - a[2]];
const len = (v) => Math.hypot(v[0], v[1]);
const angle = (u, v) => Math.acos(Math.max(-1, Math.min(1, (u[0] * v[0] + u[1] * v[1]) / (len(u) * len(v))))) * 180 / Math.PI;

// Why a level was lost, as the page tells it (the lost panel's cause), for a failure's message.
const LOSS = ['none', 'out of time', 'a crash', 'a hazard', 'the nurses'];
const lossOf = (s) => `${LOSS[s.lossCause] || s.lossCause}, bus at ${JSON.stringify(s.player)} going ${(s.speed || 0).toFixed(2)} m/s`;

// Drives ahead on GAS alone, then holds GAS with one finger while a second finger steers: the
// bus must move both times and turn while both fingers are down. Then it brakes to a stop short of
// the first cross street, as a player who wants to keep the level does, and the level must still
// be on: a crash fails it a moment later (the fire burns first), so the check waits that out.
async function driveWithTwoFingers(game, fingers) {
  const gas = centre(await game.touchControl('Gas'));
  const brake = centre(await game.touchControl('Brake'));
  const steerCtl = (await game.status()).controls.find((c) => c.kind === 'touch' && /Steer|Right/i.test(c.control));
  if (!steerCtl) fail('no steering control on screen: ' + JSON.stringify((await game.status()).controls.map((c) => c.control || c.path)));
  await game.closeAds();
  const p0 = (await game.status()).player;
  await fingers.press(1, gas.x, gas.y);
  const s1 = await game.gameSeconds(0.8);
  const p1 = s1.player;
  const ahead = flat(p0, p1);
  if (len(ahead) < 0.5) fail(`GAS held 0.8 s and the bus moved ${len(ahead).toFixed(2)} m`);
  const s = centre(steerCtl);
  await fingers.press(2, s.x, s.y);
  if (steerCtl.kind === 'touch' && /Steer/i.test(steerCtl.control)) await fingers.move(2, s.x + steerCtl.w * 0.45, s.y);
  // Short, and slow: at a few frames a second each wait and each finger's event comes a frame or
  // two late, and the level's first cross street (with its traffic) is 25 m ahead. Each wait
  // counts from the last status seen, not from a fresh one a frame later.
  const s2 = await game.gameSeconds(0.2, s1);
  const p2 = s2.player;
  const p3 = (await game.gameSeconds(0.4, s2)).player;
  // A slow frame takes each finger's event a frame late: the brake goes down as the others lift,
  // all sent at once.
  await Promise.all([fingers.press(3, brake.x, brake.y), fingers.lift(2), fingers.lift(1)]);
  const turned = flat(p2, p3);
  const a = angle(ahead, turned);
  log(`drove ${len(ahead).toFixed(1)} m on GAS, then ${len(turned).toFixed(1)} m steering; heading turned ${a.toFixed(0)} deg`);
  if (len(turned) < 0.3) fail('with GAS and steering held the bus stopped: ' + lossOf(await game.status()));
  if (a < 5) fail(`GAS with a second finger steering: heading turned only ${a.toFixed(1)} deg`);
  const stopped = await game.waitFor('the bus braked to a stop', () => window.skybusStatus.speed < 0.2);
  await fingers.lift(3);
  const after = await game.gameSeconds(2.5);
  if (after.controls.some((c) => c.path.startsWith('Canvas/FailedPanel/')))
    fail('the short drive ended the level: ' + lossOf(after));
  log(`braked to a stop ${len(flat(p3, stopped.player)).toFixed(1)} m on, at ${JSON.stringify(stopped.player.map((v) => +v.toFixed(1)))}; the level goes on`);
}

// The page goes to the background: the game pauses (its clock stops), and plays on after the
// player is back and taps the pause panel's button.
async function hideAndReturn(game, context) {
  const other = await context.newPage();
  await other.bringToFront();
  let real = await game.page.evaluate(() => document.visibilityState === 'hidden');
  if (!real) { // this headless browser keeps background tabs visible: say so as a phone would
    await game.page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
  }
  const hidden = await game.waitFor('paused when hidden', () => window.skybusStatus.background === true &&
    window.skybusStatus.timeScale === 0);
  if (await game.page.evaluate(() => window.skybusStatus.wakeLock)) fail('the screen is kept awake on a hidden page');
  await game.page.waitForTimeout(1500);
  const still = await game.status();
  if (Math.abs(still.time - hidden.time) > 0.05) fail(`hidden page: the clock ran on (${hidden.time} -> ${still.time})`);
  await other.close();
  if (!real) {
    await game.page.evaluate(() => {
      delete document.hidden; delete document.visibilityState;
      document.dispatchEvent(new Event('visibilitychange'));
    });
  }
  await game.page.bringToFront();
  await game.waitFor('back from hidden', () => window.skybusStatus.background === false);
  let back = await game.status();
  // No full-screen ad greets the player coming back (the pause behind their back shows none).
  back = await game.waitFor('frames after the return', (f) => window.skybusStatus.frame > f + 3, back.frame);
  const ad = back.overlays.find((o) => o.fullScreen);
  if (ad) fail(`back from a hidden page, a full-screen "${ad.title}" waits for the player`);
  log(`hidden (${real ? 'tab switch' : 'page told'}): paused at t=${hidden.time.toFixed(2)}, timeScale ${back.timeScale}, no ad on return`);
  return back;
}

// What a thumb meets on the screen now (the status lists the controls drawn, in CSS px): every
// control at least 48 x 48 CSS px, 8 apart, inside the safe area, and no ad on show over one.
// Fails with every problem found.
async function checkThumbs(game, where) {
  await game.closeAds();
  const s = await game.status();
  const safe = s.safe || { x: 0, y: 0, w: VIEW.width, h: VIEW.height };
  const problems = [];
  const r = (c) => `${c.w.toFixed(0)}x${c.h.toFixed(0)} at (${c.x.toFixed(0)}, ${c.y.toFixed(0)})`;
  const apart = (a, b) => Math.max(0, b.x - (a.x + a.w), a.x - (b.x + b.w), b.y - (a.y + a.h), a.y - (b.y + b.h));
  const over = (a, b) => Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x) > 0.5 &&
    Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y) > 0.5;
  s.controls.forEach((c, i) => {
    if (c.w < 47.5 || c.h < 47.5) problems.push(`${c.path} is ${r(c)}, under 48 CSS px`);
    if (c.x < safe.x - 0.5 || c.y < safe.y - 0.5 || c.x + c.w > safe.x + safe.w + 0.5 || c.y + c.h > safe.y + safe.h + 0.5)
      problems.push(`${c.path} ${r(c)} leaves the safe area ${r(safe)}`);
    for (const d of s.controls.slice(i + 1))
      if (apart(c, d) < 7.5) problems.push(`${c.path} ${r(c)} and ${d.path} ${r(d)} are ${apart(c, d).toFixed(0)} CSS px apart`);
    for (const o of s.overlays)
      if (!o.fullScreen && !o.held && o.rect && over(o.rect, c)) problems.push(`the ad "${o.title}" covers ${c.path}`);
  });
  if (problems.length) fail(`${where} at ${VIEW.width}x${VIEW.height}@${s.pixelRatio}: ${problems.join('; ')}`);
  log(`${where}: ${s.controls.length} controls, each a finger's size and gap, inside the safe area`);
  return s;
}

// The pause panel's Resume: the clock runs again, and the level, its bus standing on the road,
// goes on.
async function resumeFromPause(game, paused) {
  await game.tap('Canvas/PausePanel/Card/ResumeButton');
  await game.waitFor('clock runs after resume', (t) => window.skybusStatus.time > t, paused.time);
  await game.gameSeconds(0.5);
}

async function primaryFlow(url, profile) {
  const context = await launch(profile, 2);
  const page = context.pages()[0] || await context.newPage();
  const game = new Game(page);
  const t0 = Date.now();
  await page.goto(url + 'index.html');
  await game.waitFor('first frame', () => window.skybusTimings && window.skybusTimings.firstFrame);
  const firstFrame = await page.evaluate(() => window.skybusTimings.firstFrame);
  log(`first frame of the loading screen ${Math.round(firstFrame)} ms after the page started`);
  let s = await game.scene('Mainmenu');
  if (Math.abs(s.pixelRatio - 2) > 0.01) fail('the canvas does not draw at the device pixel ratio: ' + s.pixelRatio);
  if (Object.keys(s.saved).includes('vehicles')) fail('a fresh profile already has progress: ' + JSON.stringify(s.saved));
  const menu = { image: await game.cleanShot('primary-menu'), play: await game.control('Canvas/PlayButton') };
  s = await checkThumbs(game, 'main menu');
  // A page cannot close itself: the browser's menu has no EXIT.
  if (s.controls.some((c) => c.path.endsWith('ExitButton'))) fail('the browser\'s main menu offers EXIT');
  await game.tap('Canvas/PlayButton');
  await game.scene('VehicleSelection');
  await game.control('Canvas/SelectButton');
  await checkThumbs(game, 'vehicle selection');
  await game.tap('Canvas/SelectButton');
  s = await game.scene('LevelSelection');
  await game.waitFor('vehicle choice saved', () => window.skybusStatus.saved.vehicles === 0);
  await game.control('Canvas/Levels/Level1');
  await checkThumbs(game, 'level selection');
  await game.tap('Canvas/Levels/Level1');
  await game.scene('scene1');
  await game.waitFor('the player\'s bus', () => !!window.skybusStatus.player);
  await game.touchControl('Gas');
  await game.gameSeconds(5.5); // the level's instructions cover the controls for its first 5 s
  await checkThumbs(game, 'level 1');
  const cdp = await context.newCDPSession(page);
  await driveWithTwoFingers(game, new Fingers(cdp));
  await game.waitFor('the screen kept awake while driving', () => window.skybusStatus.wakeLock === true);
  await game.shot('primary-level1');
  // Twice to the background and back: no full-screen ad on either return.
  let paused = await hideAndReturn(game, context);
  await game.shot('primary-paused');
  await resumeFromPause(game, paused);
  paused = await hideAndReturn(game, context);
  await resumeFromPause(game, paused);
  await game.waitFor('the screen kept awake again after the pause', () => window.skybusStatus.wakeLock === true);
  await game.tap('Canvas/TopBar/PauseButton');
  await game.waitFor('the screen let sleep on the pause panel', () => window.skybusStatus.timeScale === 0 &&
    window.skybusStatus.wakeLock === false);
  log('wake lock: held while driving, let go on a hidden page and on the pause panel');
  await game.waitFor('progress copied to the browser', () => window.skybusStatus.savesCopied > 0);
  await game.keepSaveFigures();

  await page.reload();
  s = await game.scene('Mainmenu');
  if (s.saved.vehicles !== 0) fail('after a reload the vehicle choice is gone: ' + JSON.stringify(s.saved));
  log(`reload kept ${JSON.stringify(s.saved)}; menus to level 1 took ${Math.round((Date.now() - t0) / 1000)} s`);
  await context.close();
  if (game.errors.length) fail('page errors: ' + game.errors.join(' | '));
  return menu;
}

// The colour of a screenshot at a point given in CSS pixels.
function colourAt(image, cssX, cssY) {
  const scale = image.width / VIEW.width;
  const i = (Math.round(cssY * scale) * image.width + Math.round(cssX * scale)) * 4;
  return [image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]];
}

async function restartKeepsProgress(url, profile, menu2x) {
  const context = await launch(profile, 1);
  const page = context.pages()[0] || await context.newPage();
  const game = new Game(page);
  await page.goto(url + 'index.html');
  const s = await game.scene('Mainmenu');
  if (s.saved.vehicles !== 0) fail('after a browser restart the progress is gone: ' + JSON.stringify(s.saved));
  // A button is the same part of the screen at any pixel density (here 1, before 2).
  // Taps and pictures agree at every pixel density: the Play button has the same place and size
  // in CSS pixels at density 1 as at 2, and is drawn there at both.
  const play = await game.control('Canvas/PlayButton');
  const image = await game.cleanShot('primary-menu-density1');
  const p2 = menu2x.play;
  if (Math.abs(play.x - p2.x) > 1 || Math.abs(play.y - p2.y) > 1 || Math.abs(play.w - p2.w) > 1 || Math.abs(play.h - p2.h) > 1)
    fail(`Play is at ${JSON.stringify(play)} at density 1 and at ${JSON.stringify(p2)} at density 2`);
  for (const [fx, fy] of [[0.5, 0.5], [0.2, 0.5], [0.8, 0.5]]) {
    const x = play.x + play.w * fx, y = play.y + play.h * fy;
    const a = colourAt(image, x, y), b = colourAt(menu2x.image, x, y);
    const d = Math.max(...a.map((v, k) => Math.abs(v - b[k])));
    if (d > 48) fail(`the Play button is drawn differently at density 1 (${a}) and 2 (${b}) at ${x.toFixed(0)},${y.toFixed(0)}`);
  }
  log(`browser restart kept ${JSON.stringify(s.saved)}; Play is ${play.w.toFixed(0)}x${play.h.toFixed(0)} CSS px at densities 1 and 2`);
  await context.close();
}

async function alternateFlow(url, profile) {
  const context = await launch(profile, 1);
  const page = context.pages()[0] || await context.newPage();
  const game = new Game(page);
  await page.goto(url + 'index.html?flow=alternate');
  await game.scene('Mainmenu');
  await game.shot('alternate-menu');
  await checkThumbs(game, 'alternate main menu');
  await game.tap('Canvas/MainPanel/PlayButton');
  await game.scene('Garage');
  await game.waitFor('garage balance', () => window.skybusStatus.saved.SCORE === 10000);
  await game.shot('alternate-garage');
  await checkThumbs(game, 'garage');
  await game.tap('Canvas/NextButton');
  await game.scene('LevelSelection');
  await game.tap('Canvas/Levels/Level1');
  await game.waitFor('the first level', () => window.skybusStatus.player && window.skybusStatus.scene !== 'Loading' &&
    window.skybusStatus.scene !== 'LevelSelection');
  await game.touchControl('Gas');
  await game.gameSeconds(5.5);
  await driveWithTwoFingers(game, new Fingers(await context.newCDPSession(page)));
  await game.shot('alternate-level1');
  await context.close();
  if (game.errors.length) fail('page errors: ' + game.errors.join(' | '));
}

// Level 1 steered by tilt alone: the player picks TILT in the settings (from the pause panel),
// holds GAS and steers by leaning the phone, held sideways as the browser reports it (landscape,
// the device's top to the left), down the lane to a coin and into the doctors' stop. Every call
// of the page's vibration is recorded: a coin and the boarding must each be felt once.
async function tiltFlow(url, profile) {
  const context = await launch(profile, 3);
  await context.addInitScript(() => {
    window.skybusVibrations = [];
    const real = navigator.vibrate ? navigator.vibrate.bind(navigator) : null;
    navigator.vibrate = function (pattern) {
      window.skybusVibrations.push(pattern);
      return real ? real(pattern) : true;
    };
  });
  const page = context.pages()[0] || await context.newPage();
  const game = new Game(page);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: VIEW.width, height: VIEW.height, deviceScaleFactor: 3,
    mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 } });
  // beta leans the right edge of a phone held this way: down (steers right) when positive.
  const lean = (beta) => cdp.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta, gamma: -35 });
  await lean(0);
  await page.goto(url + 'index.html?scene=scene1&level=1');
  await game.scene('scene1');
  await game.waitFor('the player\'s bus', () => !!window.skybusStatus.player);
  await game.gameSeconds(5.5);
  await game.tap('Canvas/TopBar/PauseButton');
  await game.tap('Canvas/PausePanel/Card/SettingsButton');
  await game.tap('Canvas/SettingsPanel/Card/TiltMode');
  await game.waitFor('tilt chosen and read', () => window.skybusStatus.tilt.on && window.skybusStatus.tilt.reading);
  const steerButtons = (await game.status()).controls.filter((c) => c.control === 'Left' || c.control === 'Right' ||
    c.control === 'SteeringWheel');
  if (steerButtons.length) fail('with tilt chosen the steer buttons stay: ' + JSON.stringify(steerButtons));
  await game.shot('primary-settings-tilt');
  // The controls card names the controls of a touch screen.
  await game.tap('Canvas/SettingsPanel/Card/ControlsButton');
  await game.control('Canvas/ControlsPanel/Card/ControlsDoneButton');
  await game.shot('primary-controls-card');
  await game.tap('Canvas/ControlsPanel/Card/ControlsDoneButton');
  await game.tap('Canvas/SettingsPanel/Card/DoneButton');
  await game.tap('Canvas/PausePanel/Card/ResumeButton');
  await game.gameSeconds(0.3);
  const gas = centre(await game.touchControl('Gas'));
  const fingers = new Fingers(cdp);
  const lane = 3; // the level's right-hand lane, heading north (+z)
  let s = await game.status(), gasDown = false, maxLean = 0, turnedRight = false, turnedLeft = false;
  let swerved = false, straightened = false, maxRight = 0; // the heading's x: sideways part
  const start = s.player, t0 = s.time;
  for (;;) {
    if (s.lossCause > 0) fail('driving by tilt the level was lost to ' + lossOf(s));
    if (s.haptics.boarding > 0) break;
    if (s.time > t0 + 120) fail('no boarding after 120 s of tilt steering: ' + lossOf(s));
    const [x, , z] = s.player;
    const f = s.forward;
    // Keep to the lane: lean towards it, less as the heading already points there. Slowly, as
    // a careful player does behind the traffic of the lane, and slower into the stop's blue box.
    // First a lean to the right on purpose (the bus must turn right), then back into the lane
    // (which takes a lean to the left).
    if (f[0] > 0.12) swerved = true;
    if (swerved && f[0] > maxRight) maxRight = f[0];
    if (swerved && maxRight - f[0] > 0.1) straightened = true; // turned back left by 6 degrees or more
    const want = swerved ? Math.max(-1, Math.min(1, -0.35 * (x - lane) - 2.5 * f[0])) : 0.8;
    const beta = Math.round(want * 30);
    if (beta > 10) turnedRight = true;
    if (beta < -10) turnedLeft = true;
    maxLean = Math.max(maxLean, Math.abs(beta));
    await lean(beta);
    const fast = s.speed > (z > -135 ? 2.5 : 3.5);
    if (!fast && !gasDown) { await fingers.press(1, gas.x, gas.y); gasDown = true; }
    if (fast && gasDown) { await fingers.lift(1); gasDown = false; }
    s = await game.waitFor('a frame', (fr) => window.skybusStatus.frame > fr, s.frame);
  }
  if (gasDown) await fingers.lift(1);
  await lean(0);
  // The status and the recorder as one frame left them.
  const [end, calls] = await page.evaluate(() => [window.skybusStatus, window.skybusVibrations.slice()]);
  log(`tilt alone steered ${len(flat(start, end.player)).toFixed(0)} m to the doctors (leaning up to ${maxLean} deg; ` +
      `heading turned right to ${maxRight.toFixed(2)} and back: ${straightened}); felt ${JSON.stringify(end.haptics)}; ` +
      `vibrate calls ${JSON.stringify(calls)}`);
  if (!(turnedRight && maxRight > 0.12)) fail('leaning the phone right did not turn the bus right: ' + JSON.stringify(end.tilt));
  if (!(turnedLeft && straightened)) fail('leaning the phone left did not bring the bus back straight');
  if (end.player[2] < -125) fail('the bus did not reach the doctors\' stop: ' + lossOf(end));
  if (!(end.haptics.coin >= 1)) fail('no coin on the way: ' + JSON.stringify(end.haptics));
  if (!calls.includes(15)) fail('the coin was not felt: vibrate calls ' + JSON.stringify(calls));
  if (!calls.includes(40)) fail('the boarding was not felt: vibrate calls ' + JSON.stringify(calls));
  if (calls.length !== end.haptics.coin + end.haptics.boarding + end.haptics.crash + end.haptics.ring)
    fail(`the page was asked to vibrate ${calls.length} times for ${JSON.stringify(end.haptics)}`);
  await game.shot('primary-level1-tilt');
  await context.close();
  if (game.errors.length) fail('page errors: ' + game.errors.join(' | '));
}

// Drives career level 1 as a careful thumb would: GAS held, and the steer buttons keeping the car
// on its lane (x 3) heading north, from the positions the page reports. Returns the status that
// ended the drive: the win, a loss, or the car standing still (knocked off by traffic).
async function driveCareerLevel1(game, fingers) {
  const gas = centre(await game.touchControl('Gas'));
  const left = centre(await game.touchControl('Left')), right = centre(await game.touchControl('Right'));
  let s = await game.status();
  const t0 = s.time;
  await fingers.press(1, gas.x, gas.y);
  let steer = 0, prev = s.player, stillSince = s.time;
  for (;;) {
    s = await game.waitFor('the drive goes on', (t) => window.skybusStatus.time > t || window.skybusStatus.lossCause > 0, s.time);
    if ((s.records || {})['career.L1.car1'] || s.lossCause > 0 || !s.player) break;
    if ((s.speed || 0) > 0.5) stillSince = s.time;
    if (s.time > t0 + 8 && s.time - stillSince > 4) break;
    const dz = s.player[2] - prev[2], dx = s.player[0] - prev[0];
    const slant = Math.abs(dz) > 0.05 ? dx / dz : 0; // sideways per metre ahead
    prev = s.player;
    const off = (s.player[0] - 3) * 0.3 + slant * 3; // > 0: too far right, or heading right
    const want = off > 0.25 ? -1 : off < -0.25 ? 1 : 0;
    if (want !== steer) {
      if (steer !== 0) await fingers.lift(2);
      if (want !== 0) await fingers.press(2, want < 0 ? left.x : right.x, want < 0 ? left.y : right.y);
      steer = want;
    }
  }
  if (steer !== 0) await fingers.lift(2);
  await fingers.lift(1);
  return s;
}

// Career level 1 until it is won. A car that meets the junctions' traffic can be knocked off its
// lane or stopped for good: then the level is played again (RETRY on the lost panel, or RESTART on
// the pause panel for a car standing still), as a player would, ten times at most.
async function winOnGas(game, fingers) {
  for (let attempt = 1; ; attempt++) {
    const end = await driveCareerLevel1(game, fingers);
    if ((end.records || {})['career.L1.car1']) return end;
    const why = (end.lossCause > 0 ? 'lost to ' : 'stuck, ') + lossOf(end);
    if (attempt === 10) fail(`career level 1, ten times: the last ${why}`);
    log(`career level 1, try ${attempt}: ${why}; again`);
    if (end.lossCause > 0) {
      await game.tap('Canvas/FailPanel/Card/RestartButton');
    } else {
      await game.tap('Canvas/TopBar/PauseButton');
      await game.tap('Canvas/PausePanel/Card/RestartButton');
    }
    await game.waitFor('career level 1 again', () => {
      const s = window.skybusStatus;
      return s.lossCause === 0 && s.player && s.player[2] < -150 && s.timeScale === 1;
    });
  }
}

// SAVE REPLAY on the won panel in the browser: the session's recording comes down as a file the
// game names, a played run's recording (version 2) with the state hash it ends with at its head;
// with --native the desktop replays it to that same hash.
async function savedReplayDownloads(game) {
  await game.tap('Canvas/CompletePanel/Card/SaveReplayButton');
  await game.waitFor('the replay downloaded', () => !!window.skybusLastDownload);
  const got = await game.page.evaluate(() => window.skybusLastDownload);
  if (!/^alternate-career-level1-car1-\d{8}-\d{6}\.txt$/.test(got.name)) fail(`the replay came down as "${got.name}"`);
  const hash = (/state hash: ([0-9a-f]{16})/.exec(got.text) || [])[1];
  if (!hash || !/^skybus-recording 2$/m.test(got.text)) fail('the download is no played run: ' + got.text.slice(0, 300));
  let where = '';
  if (native) {
    const tmp = path.join(os.tmpdir(), `skybus-web-saved-replay-${process.pid}.txt`);
    fs.writeFileSync(tmp, got.text);
    try {
      const nat = nativeReplay(tmp);
      if (nat !== hash) fail(`the browser's saved replay ends with state hash ${hash}, the desktop's replay of it with ${nat}`);
      where = ', and the desktop replays it to the same hash';
    } finally {
      fs.rmSync(tmp, { force: true });
    }
  }
  log(`SAVE REPLAY downloaded ${got.name} (${(got.text.length / 1024).toFixed(0)} KB, state hash ${hash})${where}`);
}

// A career level won in the browser keeps its best time and the ghost of the run, and both are
// there after a reload. Level 1 is one straight street north to the finish.
async function careerGhostSurvivesReload(url, profile) {
  const context = await launch(profile, 1);
  const page = context.pages()[0] || await context.newPage();
  const game = new Game(page);
  await page.goto(url + 'index.html?flow=alternate');
  await game.scene('Mainmenu');
  await game.tap('Canvas/MainPanel/PlayButton');
  await game.scene('Garage');
  await game.tap('Canvas/NextButton');
  await game.scene('LevelSelection');
  await game.tap('Canvas/Levels/Level1');
  await game.waitFor('the first level', () => window.skybusStatus.player && window.skybusStatus.scene !== 'Loading' &&
    window.skybusStatus.scene !== 'LevelSelection');
  const fingers = new Fingers(await context.newCDPSession(page));
  const won = await winOnGas(game, fingers);
  await savedReplayDownloads(game);
  const rec = won.records['career.L1.car1'];
  if (!(rec.ghost > 0) || !(rec.time > 0)) fail('the win kept no ghost: ' + JSON.stringify(rec));
  await game.waitFor('the win copied to the browser', (n) => window.skybusStatus.savesCopied > n, won.savesCopied || 0);
  await page.reload();
  const s = await game.scene('Mainmenu');
  const kept = (s.records || {})['career.L1.car1'];
  if (!kept || kept.time !== rec.time || kept.stars !== rec.stars || kept.ghost !== rec.ghost)
    fail(`after a reload the best run is ${JSON.stringify(kept)}, was ${JSON.stringify(rec)}`);
  log(`career level 1 won in ${(rec.time / 100).toFixed(2)} s (${rec.stars} stars); its ghost of ${rec.ghost} samples ` +
      'was there after a reload');
  await context.close();
  if (game.errors.length) fail('page errors: ' + game.errors.join(' | '));
}

// --- what the server sends ---------------------------------------------------------------------

function get(url, headers) {
  return new Promise((resolve, reject) => {
    require('http').get(url, { headers: headers || {} }, (r) => {
      let n = 0;
      r.on('data', (d) => { n += d.length; });
      r.on('end', () => resolve({ status: r.statusCode, headers: r.headers, bytes: n }));
    }).on('error', reject);
  });
}

// The game's files only, never a listing; the code and data compressed when the browser takes it.
async function servedFiles(url) {
  for (const p of ['CMakeCache.txt', 'compile_commands.json', 'libskybus_engine.a', 'CMakeFiles/', 'test-shots/',
                   '..%2fCMakeCache.txt', 'CMakeFiles/..%2f..%2fCMakeCache.txt', 'assets/', 'skybus.wasm.br', 'index.html/']) {
    const r = await get(url + p);
    if (r.status !== 404) fail(`the server answered ${r.status} for ${p}: only the game's files may be served`);
  }
  const page = await get(url);
  if (page.status !== 200 || !/text\/html/.test(page.headers['content-type'])) fail(`/ answered ${page.status} ${page.headers['content-type']}`);
  const best = fs.existsSync(path.join(build, 'skybus.wasm.br')) ? 'br' : 'gzip';
  const lines = [];
  for (const f of ['skybus.wasm', 'skybus.data', 'skybus-rest.data', 'skybus.js']) {
    const size = fs.statSync(path.join(build, f)).size;
    const packed = await get(url + f, { 'Accept-Encoding': 'gzip, deflate, br' });
    if (packed.headers['content-encoding'] !== best) fail(`${f} went out as "${packed.headers['content-encoding']}", not ${best}`);
    if (!/no-cache/.test(packed.headers['cache-control'] || '') || !packed.headers.etag) fail(`${f}: no cache headers`);
    const plain = await get(url + f);
    if (plain.headers['content-encoding'] || plain.bytes !== size) fail(`${f} without Accept-Encoding: ${plain.headers['content-encoding']}, ${plain.bytes} bytes`);
    const again = await get(url + f, { 'Accept-Encoding': 'gzip, br', 'If-None-Match': packed.headers.etag });
    if (again.status !== 304) fail(`${f} asked again unchanged answered ${again.status}`);
    lines.push(`${f} ${(packed.bytes / 1e6).toFixed(2)} MB ${best} (${(size / 1e6).toFixed(2)} MB)`);
  }
  const wasm = await get(url + 'skybus.wasm');
  if (wasm.headers['content-type'] !== 'application/wasm') fail('skybus.wasm is not application/wasm: ' + wasm.headers['content-type']);
  log('served: the game\'s files only (404 for the build folder\'s others and for folders); ' + lines.join(', '));
}

// --- a phone's first visit at Slow 4G, and its second one offline --------------------------------

async function firstVisit(url, profile) {
  const context = await launch(profile, 2);
  try {
    const page = context.pages()[0] || await context.newPage();
    const game = new Game(page);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', SLOW_4G);
    let bytes = 0;
    const files = new Set();
    cdp.on('Network.responseReceived', (e) => files.add(e.requestId));
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    await page.goto(url + 'index.html', { waitUntil: 'commit' });
    // The bar is in the page's own bytes, shown before any script has run.
    await page.waitForFunction(() => document.getElementById('fill') &&
      getComputedStyle(document.getElementById('bar')).display !== 'none', null, { timeout: STEP_TIMEOUT });
    const seen = [];
    const watch = setInterval(() => page.evaluate(() => window.skybusTimings.progress || 0).then((f) => seen.push(f), () => {}), 250);
    await game.waitFor('first frame', () => window.skybusTimings.firstFrame);
    clearInterval(watch);
    await game.scene('Mainmenu');
    const t = await page.evaluate(() => window.skybusTimings);
    const steps = new Set(seen.map((f) => Math.round(f * 10))).size;
    if (steps < 3) fail(`the progress bar did not move while the game downloaded (${JSON.stringify(seen)})`);
    // The offline cache, set up once the game runs, from the browser's cache (no second download).
    await page.waitForFunction(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      if (!reg || !reg.active) return false;
      const c = await caches.open('skybus-v2');
      const kept = (await c.keys()).map((r) => new URL(r.url).pathname.replace(/.*\//, ''));
      return kept.length >= 8 && ['skybus.wasm', 'skybus.data', 'skybus-rest.data'].every((f) => kept.includes(f));
    }, null, { timeout: STEP_TIMEOUT, polling: 250 });
    const mb = bytes / 1e6;
    log(`first visit at Slow 4G (1.6 Mbit/s, 150 ms): ${mb.toFixed(2)} MB over ${files.size} responses ` +
        `(budget ${BUDGET.transferMB} MB), loading screen's first frame ${(t.firstFrame / 1000).toFixed(1)} s ` +
        `(budget ${BUDGET.firstFrameSlow / 1000} s), main menu ${(t.mainMenu / 1000).toFixed(1)} s ` +
        `(budget ${BUDGET.menuSlow / 1000} s); the bar moved through ${steps} tenths; all of the data in at ` +
        `${(t.allData / 1000).toFixed(1)} s, while the loading screen showed`);
    const over = [['first frame', t.firstFrame, BUDGET.firstFrameSlow], ['main menu', t.mainMenu, BUDGET.menuSlow]]
      .filter(([, took, budget]) => took > budget).map(([what, took]) => `${what} ${(took / 1000).toFixed(1)} s`);
    log(over.length ? `over budget at Slow 4G: ${over.join(', ')}` : 'Slow 4G: within both budgets');
    // The menu's data came after the loading screen opened: the screen must have waited for it.
    if (!(t.allData <= t.mainMenu)) fail(`the main menu opened at ${t.mainMenu} ms, before all of the data (${t.allData} ms)`);
    if (mb > BUDGET.transferMB) fail(`the first visit moved ${mb.toFixed(2)} MB (budget ${BUDGET.transferMB} MB)`);
    await game.keepSaveFigures();
    if (game.errors.length) fail('page errors: ' + game.errors.join(' | '));
  } finally {
    await context.close();
  }
  // Again, with the network gone: everything from the offline cache.
  const again = await launch(profile, 2);
  try {
    await again.setOffline(true);
    const page = again.pages()[0] || await again.newPage();
    const game = new Game(page);
    await page.goto(url + 'index.html');
    await game.scene('Mainmenu');
    const t = await page.evaluate(() => window.skybusTimings);
    log(`second visit offline: loading screen's first frame ${(t.firstFrame / 1000).toFixed(1)} s, main menu ` +
        `${(t.mainMenu / 1000).toFixed(1)} s (budget ${BUDGET.menuOffline / 1000} s; the loading screen's own ` +
        `bar takes about 6 s of it)`);
    if (game.errors.length) fail('page errors offline: ' + game.errors.join(' | '));
  } finally {
    await again.close();
  }
}

// A browser that refuses the memory the game asks for (as a phone short of memory does): the page
// says so in words, rather than staying on its loading bar.
async function memoryRefused(url, profile) {
  const context = await launch(profile, 1);
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.addInitScript(() => {
      const refuse = () => Promise.reject(new RangeError('WebAssembly.instantiate(): Out of memory: Cannot allocate Wasm memory for new instance'));
      WebAssembly.instantiateStreaming = refuse;
      WebAssembly.instantiate = refuse;
    });
    await page.goto(url + 'index.html');
    await page.waitForFunction(() => /memory it needs/.test(document.getElementById('text').textContent) &&
      getComputedStyle(document.getElementById('message')).display !== 'none', null, { timeout: STEP_TIMEOUT });
    log('refused memory: the page says "' + await page.evaluate(() => document.getElementById('text').textContent) + '"');
  } finally {
    await context.close();
  }
}

// --- killed browsers ----------------------------------------------------------------------------

// The processes started with a profile; `main` is the browser's own (not a renderer or helper).
function processesOf(profile) {
  const out = [];
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    let args;
    try { args = fs.readFileSync(`/proc/${d}/cmdline`, 'utf8').split('\0'); } catch (e) { continue; }
    if (args.includes(`--user-data-dir=${profile}`)) out.push({ pid: +d, main: !args.some((a) => a.startsWith('--type=')) });
  }
  return out;
}
function childrenOf(pid) {
  const kids = [];
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      if (+stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1] === pid) kids.push(+d, ...childrenOf(+d));
    } catch (e) { /* gone */ }
  }
  return kids;
}
function alive(pid) {
  try { return !/\) Z /.test(fs.readFileSync(`/proc/${pid}/stat`, 'utf8')); } catch (e) { return false; }
}

// The browser's process for a profile and all of its children, read before the moment of the kill
// (reading /proc takes a while).
function familyOf(profile) {
  const main = processesOf(profile).find((p) => p.main);
  if (!main) fail('the browser process of the profile was not found');
  return [main.pid, ...childrenOf(main.pid)];
}

// SIGKILL of the browser process at `when` (Date.now()), then waits until it and its children are gone.
async function killBrowser(profile, family, when) {
  const wait = when - Date.now();
  if (wait > 0) await new Promise((r) => setTimeout(r, wait));
  const at = Date.now();
  process.kill(family[0], 'SIGKILL');
  for (let i = 0; family.some(alive) || processesOf(profile).length; i++) {
    if (i > 600) fail('the killed browser\'s processes did not end');
    await new Promise((r) => setTimeout(r, 50));
  }
  return at;
}

// One change the player makes and the store commits, then the browser killed `delay` ms after
// the commit. Returns what must be found after the restart.
async function changeThenKill(url, profile, change, delay) {
  const context = await launch(profile, 1);
  const page = context.pages()[0] || await context.newPage();
  const game = new Game(page);
  // The page tells of each commit as it happens (a status poll would hear of it a frame or more
  // later, and no kill would come sooner than that).
  const heard = [];
  let wake = null;
  await page.exposeFunction('skybusOnCommit', (t) => { heard.push(t); if (wake) wake(); });
  // And of each commit's way into IndexedDB: this page's figures are gone with the kill.
  await page.exposeFunction('skybusOnSaved', (took) => saveLatencies.push(...took));
  await page.goto(url + 'index.html' + (change.query || ''));
  const before = await change.reach(game);
  const family = familyOf(profile);
  const { want, tapAt } = await change.make(game, before);
  // The change's commit: the first one heard after its tap was sent.
  const since = () => heard.find((h) => h >= tapAt);
  for (let i = 0; !since(); i++) {
    if (i > STEP_TIMEOUT / 50) fail(`${change.key}: no commit after the change`);
    await new Promise((r) => { wake = r; setTimeout(r, 50); });
  }
  const commit = since();
  const at = await killBrowser(profile, family, commit + delay);
  await context.close().catch(() => {});
  return { key: change.key, before: before.saved[change.key], want, after: at - commit };
}

// After the restart: the store opens cleanly, and the change is there when the kill came late enough.
async function findAfterKill(url, profile, outcome) {
  const context = await launch(profile, 1);
  try {
    const page = context.pages()[0] || await context.newPage();
    const game = new Game(page);
    await page.goto(url + 'index.html');
    const s = await game.scene('Mainmenu');
    const got = s.saved[outcome.key];
    const kept = got === outcome.want;
    if (!kept && got !== outcome.before) fail(`after a kill ${outcome.key} is ${got}: neither ${outcome.before} nor ${outcome.want} (damaged)`);
    if (!kept && outcome.after >= DURABLE_MS)
      fail(`${outcome.key} = ${outcome.want} was committed ${outcome.after} ms before the browser was killed and is lost`);
    if (game.errors.length || s.saveErrors) fail('after a kill: ' + game.errors.join(' | ') + (s.saveErrors ? ' save errors' : ''));
    await game.keepSaveFigures();
    return kept;
  } finally {
    await context.close();
  }
}

// Settings the main menu's panel changes: shadows on and off, the steering buttons or wheel.
const SETTINGS = [
  { key: 'Shadows', on: 'Canvas/SettingsPanel/Card/ShadowsOn', off: 'Canvas/SettingsPanel/Card/ShadowsOff', stored: 1 },
  { key: 'ControlMode', on: 'Canvas/SettingsPanel/Card/WheelMode', off: 'Canvas/SettingsPanel/Card/ButtonsMode', stored: 0 },
];
function settingChange(which) {
  return {
    key: which.key,
    reach: async (game) => game.scene('Mainmenu'),
    make: async (game, s) => {
      await game.tap('Canvas/SettingsButton');
      const now = s.saved[which.key] === undefined ? which.stored : s.saved[which.key];
      const want = now === 1 ? 0 : 1;
      await game.control(want === 1 ? which.on : which.off);
      await game.closeAds();
      const tapAt = Date.now();
      await game.tap(want === 1 ? which.on : which.off);
      return { want, tapAt };
    },
  };
}

// A purchase: the alternate flow's garage buys its second car.
const PURCHASE = {
  key: 'Car2', query: '?flow=alternate',
  reach: async (game) => {
    await game.scene('Mainmenu');
    await game.tap('Canvas/MainPanel/PlayButton');
    await game.scene('Garage');
    return game.waitFor('garage balance', () => window.skybusStatus.saved.SCORE >= 1000);
  },
  make: async (game) => {
    await game.tap('Canvas/NextCarButton');
    await game.control('Canvas/Buy2');
    await game.closeAds();
    const tapAt = Date.now();
    await game.tap('Canvas/Buy2');
    return { want: 1, tapAt };
  },
};

// Rounds of change, kill and restart on one profile, each kill 0-2 s after the commit (seeded:
// KILL_SEED=... runs a series again).
async function killRounds(url, profile, rounds, withPurchase) {
  let seed = +(process.env.KILL_SEED || 1 + Date.now() % 100000);
  log(`kill rounds: ${rounds} settings changes${withPurchase ? ' and a purchase' : ''}, KILL_SEED=${seed}`);
  const random = () => { seed = (seed * 16807) % 2147483647; return seed / 2147483647; };
  const changes = [];
  for (let i = 0; i < rounds; i++) changes.push(settingChange(SETTINGS[i % SETTINGS.length]));
  if (withPurchase) changes.push(PURCHASE);
  const results = [];
  for (const change of changes) {
    const outcome = await changeThenKill(url, profile, change, Math.round(random() * 2000));
    results.push({ ...outcome, kept: await findAfterKill(url, profile, outcome) });
    const r = results[results.length - 1];
    if (process.env.WEB_TEST_VERBOSE || rounds > KILL_ROUNDS)
      log(`  ${r.key} ${r.before} -> ${r.want}, killed ${r.after} ms after the commit: ${r.kept ? 'kept' : 'not kept'}`);
  }
  const late = results.filter((r) => r.after >= DURABLE_MS), early = results.filter((r) => r.after < DURABLE_MS);
  log(`killed ${results.length} times, at ${results.map((r) => r.after).join(', ')} ms after the commit: ` +
      `${late.filter((r) => r.kept).length} of ${late.length} killed >= ${DURABLE_MS} ms after kept, ` +
      `${early.filter((r) => r.kept).length} of ${early.length} killed sooner kept, none damaged`);
}

// --- saves kept in an earlier layout ------------------------------------------------------------

// A profile whose progress an earlier build of the game wrote must start with it. The files are
// this build's own save folder after a settings change; each case writes them into IndexedDB the
// way that layout keeps them, on a fresh profile, and only then opens the game.
const SAVE_LAYOUTS = [
  {
    name: 'the block mirror', db: 'skybus-saves',
    put: (files) => new Promise((resolve, reject) => {
      const req = indexedDB.open('skybus-saves', 1);
      req.onupgradeneeded = () => { req.result.createObjectStore('files'); req.result.createObjectStore('blocks'); };
      req.onerror = () => reject(String(req.error));
      req.onsuccess = () => {
        const tx = req.result.transaction(['files', 'blocks'], 'readwrite');
        for (const [name, bytes] of Object.entries(files)) {
          const data = Uint8Array.from(bytes), count = Math.ceil(data.length / 16384);
          tx.objectStore('files').put({ size: data.length, blocks: count }, name);
          for (let i = 0; i < count; i++) tx.objectStore('blocks').put(data.slice(i * 16384, (i + 1) * 16384), name + '#' + i);
        }
        tx.oncomplete = () => { req.result.close(); resolve(); };
        tx.onerror = () => reject(String(tx.error));
      };
    }),
  },
  {
    // emscripten's IDBFS, the folder's own database: every path with its mode and time.
    name: 'the whole folder (IDBFS)', db: '/save', dropped: true,
    put: (files) => new Promise((resolve, reject) => {
      const req = indexedDB.open('/save', 21);
      req.onupgradeneeded = () => req.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
      req.onerror = () => reject(String(req.error));
      req.onsuccess = () => {
        const tx = req.result.transaction(['FILE_DATA'], 'readwrite'), when = new Date();
        tx.objectStore('FILE_DATA').put({ timestamp: when, mode: 0o40777 }, '/save');
        for (const [name, bytes] of Object.entries(files))
          tx.objectStore('FILE_DATA').put({ timestamp: when, mode: 0o100666, contents: Uint8Array.from(bytes) }, '/save/' + name);
        tx.oncomplete = () => { req.result.close(); resolve(); };
        tx.onerror = () => reject(String(tx.error));
      };
    }),
  },
];

// A page of the game's origin that is not the game, to prepare a profile's IndexedDB in.
async function blankPageOf(context, url) {
  await context.route(url + 'fixture.html', (r) => r.fulfill({ contentType: 'text/html', body: '<!doctype html><title>fixture</title>' }));
  const page = context.pages()[0] || await context.newPage();
  await page.goto(url + 'fixture.html');
  return page;
}

async function earlierLayoutsRead(url, profile) {
  // The save folder of a game whose shadows were switched.
  const shadows = settingChange(SETTINGS[0]);
  let files, want;
  {
    const context = await launch(profile + '-source', 1);
    const game = new Game(context.pages()[0] || await context.newPage());
    await game.page.goto(url + 'index.html');
    const before = await shadows.reach(game);
    ({ want } = await shadows.make(game, before));
    await game.waitFor('the shadows saved', (w) => window.skybusStatus.saved.Shadows === w, want);
    await game.waitFor('every save in IndexedDB', () => window.skybusStatus.savesPending === 0);
    files = await game.page.evaluate(() => {
      const out = {};
      for (const n of FS.readdir('/save')) if (FS.isFile(FS.stat('/save/' + n).mode)) out[n] = Array.from(FS.readFile('/save/' + n));
      return out;
    });
    await context.close();
  }
  for (const layout of SAVE_LAYOUTS) {
    const dir = profile + '-layout';
    fs.rmSync(dir, { recursive: true, force: true });
    const context = await launch(dir, 1);
    try {
      const page = await blankPageOf(context, url);
      await page.evaluate(layout.put, files);
      const game = new Game(page);
      await page.goto(url + 'index.html');
      let s = await game.scene('Mainmenu');
      if (s.saved.Shadows !== want) fail(`a save in ${layout.name}: Shadows is ${s.saved.Shadows}, not ${want}`);
      if (layout.dropped) {
        // The next write moves the progress into the mirror and lets the old database go; the
        // game then starts from the mirror alone with the same progress.
        const again = await shadows.make(game, s);
        await game.waitFor('the change saved', (w) => window.skybusStatus.saved.Shadows === w && window.skybusStatus.savesPending === 0 &&
          window.skybusStatus.savesCopied > 0, again.want);
        await game.waitFor(`${layout.db} deleted`, (db) => indexedDB.databases().then((l) => !l.some((d) => d.name === db)), layout.db);
        await page.reload();
        s = await game.scene('Mainmenu');
        if (s.saved.Shadows !== again.want) fail(`after the move from ${layout.name}: Shadows is ${s.saved.Shadows}, not ${again.want}`);
      }
      if (game.errors.length || s.saveErrors) fail(`a save in ${layout.name}: ${game.errors.join(' | ')}${s.saveErrors ? ' save errors' : ''}`);
      log(`a save in ${layout.name} read back (${Object.keys(files).join(', ')})${layout.dropped ? ', moved into the mirror and its database deleted' : ''}`);
    } finally {
      await context.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
  fs.rmSync(profile + '-source', { recursive: true, force: true });
}

// A browser without workers (or one that refuses to start the save writer's): the page writes
// its saves itself, and they are there after a reload.
async function savesWithoutWorkers(url, profile) {
  const context = await launch(profile, 1);
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.addInitScript(() => { delete window.Worker; });
    const game = new Game(page);
    await page.goto(url + 'index.html');
    const shadows = settingChange(SETTINGS[0]);
    const { want } = await shadows.make(game, await shadows.reach(game));
    const s = await game.waitFor('the change in IndexedDB', (w) => window.skybusStatus.saved.Shadows === w &&
      window.skybusStatus.savesPending === 0 && window.skybusStatus.savesCopied > 0, want);
    if (s.saveWriter !== 'page') fail(`without workers the saves were written by the ${s.saveWriter || 'nobody'}`);
    await page.reload();
    const after = await game.scene('Mainmenu');
    if (after.saved.Shadows !== want) fail(`without workers a saved change is lost over a reload: Shadows ${after.saved.Shadows}, not ${want}`);
    if (game.errors.length || after.saveErrors) fail('without workers: ' + game.errors.join(' | ') + (after.saveErrors ? ' save errors' : ''));
    log('without workers the page wrote its saves itself, and a reload found them');
  } finally {
    await context.close();
  }
}

// --- one replay on every platform ---------------------------------------------------------------

const hashIn = (text) => (/state hash: ([0-9a-f]{16})/.exec(text) || [])[1];

function nativeReplay(file) {
  let out;
  try {
    out = execFileSync(native, ['--headless', '--replay', file], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (e) {
    out = String(e.stdout || ''); // a replay that diverged from its recording still ends with a hash
  }
  return hashIn(out);
}

// Runs the page without a window (?replay or ?autoplay) and returns its printed lines.
async function headlessPage(url, profile, query, recording) {
  const context = await launch(profile, 1);
  try {
    const page = context.pages()[0] || await context.newPage();
    const lines = [], errors = [];
    page.on('console', (m) => lines.push(m.text()));
    page.on('pageerror', (e) => errors.push(e.message));
    if (recording !== undefined) await page.addInitScript((t) => { window.skybusRecording = t; }, recording);
    await page.goto(url + 'index.html?' + query);
    for (let i = 0; !lines.some((l) => /^(replay|autoplay) /.test(l)); i++) {
      if (errors.length || i > STEP_TIMEOUT / 100) fail(`the page's ${query} run printed no end: ${errors.concat(lines.slice(-5)).join(' | ')}`);
      await new Promise((r) => setTimeout(r, 100));
    }
    const recorded = /autoplay/.test(query) ? await page.evaluate(() => Module.skybusReadFile('/tmp/recording.txt')) : null;
    const heap = await page.evaluate(() => HEAP8.length);
    if (heap > heapPeak) heapPeak = heap;
    return { text: lines.join('\n'), recorded };
  } finally {
    await context.close();
  }
}

async function sameReplayEverywhere(url, profile) {
  const dir = path.join(__dirname, 'recordings');
  for (const name of fs.readdirSync(dir).filter((f) => f.endsWith('.txt')).sort()) {
    const file = path.join(dir, name);
    const text = fs.readFileSync(file, 'utf8');
    const recordedWith = (/Recorded with: state hash ([0-9a-f]{16})/.exec(text) || [])[1];
    const web = hashIn((await headlessPage(url, profile, 'replay=1', text)).text);
    const nat = nativeReplay(file);
    if (!web || web !== nat) fail(`${name}: the browser ends with state hash ${web}, the desktop with ${nat}`);
    log(`${name} (a desktop recording) ends with state hash ${web} in both builds` +
        (recordedWith && recordedWith !== web ? ` (recorded with ${recordedWith}: the game changed since)` : ''));
  }
  // And the other way: the browser's bot plays level 1, the desktop replays its recording.
  const run = await headlessPage(url, profile, 'autoplay=1&level=1');
  const tmp = path.join(os.tmpdir(), `skybus-web-recording-${process.pid}.txt`);
  fs.writeFileSync(tmp, run.recorded);
  try {
    const web = hashIn(run.text), nat = nativeReplay(tmp);
    if (!web || web !== nat) fail(`the browser's recording of level 1: the browser ended with ${web}, the desktop replay with ${nat}`);
    log(`level 1 recorded in the browser ends with state hash ${web} in both builds`);
  } finally {
    fs.rmSync(tmp, { force: true });
  }
}

function percentile(values, p) {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.min(v.length - 1, Math.ceil(p * v.length) - 1)] : NaN;
}

// The game's CPU frame in level 1, native and in the browser, in the same run: both print their
// frame statistics over the same frames (after the same warm-up) at the same size, timed with the
// same clock; the game's CPU work (the step, the draw list, the UI) leaves out what the GL and its
// rasteriser spend, which on two software rasterisers says nothing about the game. The budget is
// 1.3x the native figure. A shared machine's load drifts over tens of seconds, so the two sides
// are measured in interleaved pairs, each pair in the other order from the last (native then page,
// page then native, ...), and the figure is the median of the pairs' ratios; every pair is printed.
// Only missing statistics fail.
const FRAMES = 120;
const CPU_PAIRS = 5;
const CPU_BUDGET = 1.3;
function costOf(line, where) {
  const whole = /: p50 ([\d.]+) ms/.exec(line || ''), cpu = /game CPU p50 ([\d.]+) ms, p99 ([\d.]+) ms, mean ([\d.]+) ms/.exec(line || '');
  if (!whole || !cpu) fail(`${where} printed no frame statistics: ${line || '(none)'}`);
  return { frame: +whole[1], cpu: +cpu[1], cpuP99: +cpu[2], cpuMean: +cpu[3] };
}

function nativeCost() {
  const out = execFileSync(native, ['--scene', 'scene1', '--level', '1', '--frame-stats', String(FRAMES), '--size', '844x390'],
    { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen' }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  return costOf(out.split('\n').find((l) => l.startsWith('frame-stats:')), 'the native game');
}

async function browserCost(url, profile) {
  const context = await launch(profile, 1);
  try {
    const page = context.pages()[0] || await context.newPage();
    const game = new Game(page);
    const line = new Promise((resolve) => page.on('console', (m) => { if (m.text().startsWith('frame-stats:')) resolve(m.text()); }));
    await page.goto(url + `index.html?scene=scene1&level=1&frame-stats=${FRAMES}`);
    let timer;
    const got = await Promise.race([line, new Promise((resolve) => { timer = setTimeout(resolve, STEP_TIMEOUT); })]);
    clearTimeout(timer);
    if (!got) fail(`the page printed no frame statistics in ${STEP_TIMEOUT / 1000} s; errors ${game.errors.join(' | ')}`);
    return costOf(got, 'the page');
  } finally {
    await context.close();
  }
}

async function frameCosts(url, profile) {
  const ms = (v) => v.toFixed(2) + ' ms';
  const pairs = [];
  for (let pair = 0; pair < CPU_PAIRS; pair++) {
    let nat, web;
    if (pair % 2 === 0) { nat = nativeCost(); web = await browserCost(url, profile); }
    else { web = await browserCost(url, profile); nat = nativeCost(); }
    pairs.push({ nat, web, ratio: web.cpu / nat.cpu });
    log(`game CPU frame, level 1 at 844x390, p50 of ${FRAMES}, pair ${pair + 1} of ${CPU_PAIRS}: native ${ms(nat.cpu)} ` +
        `(mean ${ms(nat.cpuMean)}), browser ${ms(web.cpu)} (mean ${ms(web.cpuMean)}): ${(web.cpu / nat.cpu).toFixed(2)}x; ` +
        `whole frames with the software rasterisers ${ms(nat.frame)} and ${ms(web.frame)}`);
  }
  const sorted = pairs.map((p) => p.ratio).sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  log(`game CPU frame in the browser: ${median.toFixed(2)}x the native one, the median of ${CPU_PAIRS} interleaved pairs ` +
      `(${sorted.map((r) => r.toFixed(2)).join(', ')}; budget ${CPU_BUDGET}x)${median <= CPU_BUDGET ? '' : ': over budget'}`);
}

(async () => {
  const server = await serve();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'skybus-web-'));
  const profiles = [profile, profile + '-frames', profile + '-slow', profile + '-kill', profile + '-replay', profile + '-memory',
    profile + '-tilt', profile + '-layouts-source', profile + '-layouts-layout', profile + '-noworker'];
  let code = 0;
  try {
    if (killOnly) {
      await killRounds(server.url, profile + '-kill', killOnly, true);
    } else {
      const sizes = ['skybus.js', 'skybus.wasm', 'skybus.data', 'skybus-rest.data'].map((f) => {
        const data = fs.readFileSync(path.join(build, f));
        return `${f} ${(data.length / 1e6).toFixed(2)} MB (${(require('zlib').gzipSync(data, { level: 9 }).length / 1e6).toFixed(2)} MB gzipped)`;
      });
      log('download: ' + sizes.join(', '));
      // One part while working on it: "tilt", "slow" (the first visits), "frames" (the CPU frame pairs).
      const only = process.env.WEB_TEST_ONLY;
      if (!only || only === 'slow') {
        await servedFiles(server.url);
        await firstVisit(server.url, profile + '-slow');
      }
      if (!only) {
        await memoryRefused(server.url, profile + '-memory');
        const menu = await primaryFlow(server.url, profile);
        await restartKeepsProgress(server.url, profile, menu);
        await alternateFlow(server.url, profile);
        await careerGhostSurvivesReload(server.url, profile);
        await killRounds(server.url, profile + '-kill', KILL_ROUNDS, true);
        await earlierLayoutsRead(server.url, profile + '-layouts');
        await savesWithoutWorkers(server.url, profile + '-noworker');
      }
      if (!only || only === 'tilt') await tiltFlow(server.url, profile + '-tilt');
      if (native && !only) await sameReplayEverywhere(server.url, profile + '-replay');
      if (native && (!only || only === 'frames')) await frameCosts(server.url, profile + '-frames');
      log(`wasm memory at its peak: ${(heapPeak / 1048576).toFixed(0)} MB (budget 256 MB; the ceiling is 512 MB)`);
      if (heapPeak > 256 * 1048576) fail(`the wasm memory reached ${(heapPeak / 1048576).toFixed(0)} MB`);
    }
    const p95 = percentile(saveLatencies, 0.95);
    if (saveLatencies.length) log(`saves: ${saveLatencies.length} commits reached IndexedDB, p50 ${percentile(saveLatencies, 0.5).toFixed(0)} ms, ` +
        `p95 ${p95.toFixed(0)} ms, at most ${Math.max(...saveLatencies).toFixed(0)} ms after the commit (budget p95 ${BUDGET.saveP95} ms), ` +
        `written by the ${[...saveWriters].join(' and the ')}`);
    // Chromium has workers: a page that wrote its saves itself had a writer that did not start.
    if (saveWriters.has('page')) fail('a page wrote its saves itself: the save worker did not start');
    log('passed');
  } catch (e) {
    console.error('web-test: FAILED: ' + e.message);
    code = 1;
  } finally {
    server.proc.kill();
    for (const p of profiles) fs.rmSync(p, { recursive: true, force: true });
  }
  process.exit(code);
})();
