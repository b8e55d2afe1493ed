// The browser build played in headless chromium (WebGL 2 on SwiftShader) as a phone: a
// landscape touch screen, touch events only. Usage: node play.js BUILD_WEB_DIR [--native SKYBUS]
// It taps through the primary menus into level 1, holds GAS with one finger while steering with
// a second, pauses on a hidden page and resumes, reloads and restarts the browser and finds the
// progress kept, then plays the alternate flow's garage and first level, and wins that level to
// find its best run and ghost kept across a reload. Screenshots go to
// BUILD_WEB_DIR/test-shots and must not be blank. With --native, the game's CPU frame in level 1 is
// measured in both builds and the two figures printed (a measurement for the performance
// notes, not a pass or fail: timings on a shared machine belong to the benchmarks).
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
  status() { return this.page.evaluate(() => window.skybusStatus || null); }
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
  const back = await game.status();
  log(`hidden (${real ? 'tab switch' : 'page told'}): paused at t=${hidden.time.toFixed(2)}, timeScale ${back.timeScale}`);
  return back;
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
  await game.tap('Canvas/PlayButton');
  await game.scene('VehicleSelection');
  await game.tap('Canvas/SelectButton');
  s = await game.scene('LevelSelection');
  await game.waitFor('vehicle choice saved', () => window.skybusStatus.saved.vehicles === 0);
  await game.tap('Canvas/Levels/Level1');
  await game.scene('scene1');
  await game.waitFor('the player\'s bus', () => !!window.skybusStatus.player);
  await game.touchControl('Gas');
  await game.gameSeconds(5.5); // the level's instructions cover the controls for its first 5 s
  const cdp = await context.newCDPSession(page);
  await driveWithTwoFingers(game, new Fingers(cdp));
  await game.shot('primary-level1');
  const paused = await hideAndReturn(game, context);
  await game.shot('primary-paused');
  await resumeFromPause(game, paused);
  await game.waitFor('progress copied to the browser', () => window.skybusStatus.savesCopied > 0);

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
  await game.tap('Canvas/MainPanel/PlayButton');
  await game.scene('Garage');
  await game.waitFor('garage balance', () => window.skybusStatus.saved.SCORE === 10000);
  await game.shot('alternate-garage');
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

// The game's CPU frame in level 1, native and in the browser, in the same run: both print their
// frame statistics over the same frames (after the same warm-up) at the same size, timed with the
// same clock; the game's CPU work (the step, the draw list, the UI) leaves out what the GL and its
// rasteriser spend, which on two software rasterisers says nothing about the game. The budget is
// 2x the native figure; a busy machine can slow one side of a pair, so a pair above it is
// measured once more, and the line says whether the budget held. Only missing statistics fail.
const FRAMES = 120;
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
  for (let pair = 1; ; pair++) {
    const nat = nativeCost(), web = await browserCost(url, profile);
    const ratio = web.cpu / nat.cpu;
    log(`game CPU frame, level 1 at 844x390, p50 of ${FRAMES}: native ${ms(nat.cpu)} (mean ${ms(nat.cpuMean)}), ` +
        `browser ${ms(web.cpu)} (mean ${ms(web.cpuMean)}): ${ratio.toFixed(2)}x; whole frames with the software ` +
        `rasterisers ${ms(nat.frame)} and ${ms(web.frame)}`);
    if (ratio <= 2) return;
    if (pair === 2) {
      log(`over budget: the browser's game CPU frame is ${ratio.toFixed(2)}x the native one (budget 2x)`);
      return;
    }
    log('above 2x: measuring the pair once more');
  }
}

(async () => {
  const server = await serve();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'skybus-web-'));
  let code = 0;
  try {
    const sizes = ['skybus.js', 'skybus.wasm', 'skybus.data'].map((f) => {
      const data = fs.readFileSync(path.join(build, f));
      return `${f} ${(data.length / 1e6).toFixed(2)} MB (${(require('zlib').gzipSync(data, { level: 9 }).length / 1e6).toFixed(2)} MB gzipped)`;
    });
    log('download: ' + sizes.join(', '));
    const menu = await primaryFlow(server.url, profile);
    await restartKeepsProgress(server.url, profile, menu);
    await alternateFlow(server.url, profile);
    await careerGhostSurvivesReload(server.url, profile);
    if (native) await frameCosts(server.url, profile + '-frames');
    log('passed');
  } catch (e) {
    console.error('web-test: FAILED: ' + e.message);
    code = 1;
  } finally {
    server.proc.kill();
    for (const p of [profile, profile + '-frames']) fs.rmSync(p, { recursive: true, force: true });
  }
  process.exit(code);
})();
