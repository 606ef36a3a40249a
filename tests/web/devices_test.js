// The page on the devices players bring: a phone held upright and turned, played with the page's
// touch controls; desktop windows the picture must fill, its pixels sharp; the first frame before
// the stage's music has been fetched, and that music playing when the stage starts; the game played
// again without a reload; a pad plugged in after the page loaded; the game offline once loaded, a new
// build never mixed with the old; the pause menu's options as the page has them (the full screen the
// page's, as its button has it; no window to scale). Screenshots of each layout go to WORK, named
// after it.
//   usage: node devices_test.js BASE_URL WORK SITE_FOLDER [CASE...]
// CASE: phone, desktop, first-frame, again, pad, offline, update, options (all when none is named).
// SITE_FOLDER is the folder BASE_URL serves (build-web/ copied): the sizes of its files are read, and
// the update case serves new builds from it (it puts the files back as they were at its end).
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { WaitSeconds, fail, report, launch, openPage, waitFor, waitUntil, pressInMenu, press, frames, readUserFile,
        recordSound } = require('./lib');

const [base, work, site, ...only] = process.argv.slice(2);
const Replays = '/home/web_user/.local/state/barnstorm/replays';
const Settings = '/home/web_user/.config/barnstorm/settings.conf';
const InputRight = 0x4, InputButton1 = 0x10;

async function shot(page, name) {
  await page.screenshot({ path: path.join(work, name) });
  console.log('  screenshot: ' + path.join(work, name));
}

// The box of an element of the page, in CSS pixels.
const box = (page, selector) => page.evaluate(s => {
  const r = document.querySelector(s).getBoundingClientRect();
  return { x: r.left, y: r.top, width: r.width, height: r.height, right: r.right, bottom: r.bottom };
}, selector);
// A finger's tap on the middle of a box, held as a player's is.
const tapAt = async (page, b) => {
  await frames(page, 20);
  const finger = await page.touchscreen.touchStart(b.x + b.width / 2, b.y + b.height / 2);
  await frames(page, 10);
  await finger.end();
};
const inside = (b, width, height) => b.x >= -0.5 && b.y >= -0.5 && b.right <= width + 0.5 && b.bottom <= height + 0.5;
const overlap = (a, b) => Math.max(0, Math.min(a.right, b.right) - Math.max(a.x, b.x)) *
                          Math.max(0, Math.min(a.bottom, b.bottom) - Math.max(a.y, b.y));

// The page's help line names the keys as the title's key hints do, the pause as the way to the
// options; it is whole in the page and clear of the picture.
async function checkHelp(page, name, wanted, width, height) {
  const text = await page.evaluate(() => document.getElementById('help').textContent.replace(/\u00a0/g, ' '));
  const help = await box(page, '#help'), picture = await box(page, '#screen');
  if (!text.includes(wanted)) fail(`${name}: the help line does not say "${wanted}": "${text}"`);
  if (!inside(help, width, height) || overlap(help, picture) > 0)
    fail(`${name}: the help line is not whole beside the picture: ${JSON.stringify(help)}`);
  return text;
}

// The stage commands of the newest replay the game finished: one InputState a frame.
async function lastReplay(page) {
  return page.evaluate(folder => {
    const names = FS.readdir(folder).filter(n => n.endsWith('.replay')).sort();
    const text = FS.readFile(folder + '/' + names[names.length - 1], { encoding: 'utf8' });
    return { name: names[names.length - 1], animal: (/^animal (\w+)$/m.exec(text) || [])[1],
             commands: text.split('\n').filter(l => /^0x[0-9a-f]+$/.test(l)).map(l => parseInt(l, 16)) };
  }, Replays);
}

// ---- A phone, upright and turned -----------------------------------------------------------------
const Labels = ['left', 'right', 'up', 'down', 'jump', 'pause'];
async function phone(browser, width, height, name) {
  const page = await openPage(browser, 'en-US');
  await page.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(`${base}/index.html?seed=7`);
  await waitFor(page, 'the title screen');
  const picture = await box(page, '#screen');
  if (!inside(picture, width, height)) fail(`${name}: the picture is not whole in the page: ${JSON.stringify(picture)}`);
  const controls = {};
  for (const label of Labels) {
    controls[label] = await box(page, `[aria-label=${label}]`);
    if (!(controls[label].width >= 40 && controls[label].height >= 40) || !inside(controls[label], width, height))
      fail(`${name}: the "${label}" control is not a thumb's size in the page: ${JSON.stringify(controls[label])}`);
  }
  // In the bands the picture leaves free: under it upright, beside it turned.
  for (const label of ['left', 'right', 'up', 'down', 'jump'])
    if (overlap(controls[label], picture) > 0)
      fail(`${name}: the "${label}" control covers the picture though there is room beside it`);
  if (width < height && !(picture.width >= width - 1)) fail(`${name}: upright, the picture is not the page's width`);
  if (width > height && !(picture.height >= height - 1)) fail(`${name}: turned, the picture is not the page's height`);
  await checkHelp(page, name, '❚❚: pause / options', width, height);
  await shot(page, `${name}-title.png`);

  const centre = b => [b.x + b.width / 2, b.y + b.height / 2];
  const tapOn = label => tapAt(page, controls[label]);
  await tapOn('jump');                 // the title's start
  await waitFor(page, 'the select screen');
  await tapOn('right');                // the cow
  await tapOn('jump');
  await waitFor(page, "the intro's prompt");
  await tapOn('jump');
  await waitFor(page, 'the run');
  // Run right and jump at once: two fingers, one sliding onto the pad's right from its middle.
  const pad = await box(page, '#pad');
  const run = await page.touchscreen.touchStart(pad.x + pad.width / 2, pad.y + pad.height / 2);
  await run.move(...centre(controls.right));
  for (let i = 0; i < 3; i++) {
    await frames(page, 30);
    const hop = await page.touchscreen.touchStart(...centre(controls.jump));
    await frames(page, 10);
    await hop.end();
  }
  await frames(page, 30);
  await shot(page, `${name}-stage.png`);
  await run.end();
  // The pause button opens the pause menu, as P does, and closes it.
  await tapOn('pause');
  for (let i = 0; i < 50 && !page.lines.some(l => /^Log\.txt: .* paused$/.test(l)); i++) await new Promise(r => setTimeout(r, 100));
  if (!page.lines.some(l => /^Log\.txt: .* paused$/.test(l))) fail(`${name}: the pause button does not pause`);
  await shot(page, `${name}-paused.png`);
  await tapOn('pause');
  // A key pressed: the touch controls make way for the keyboard.
  await press(page, 'Escape');
  await waitUntil(page, 'the game to end after Escape', () => window.barnstormExit !== undefined);
  if (!(await page.evaluate(() => document.getElementById('touch').hidden)))
    fail(`${name}: the touch controls stay while the keyboard is played`);
  const played = await lastReplay(page);
  const running = played.commands.filter(c => c & InputRight).length;
  const jumping = played.commands.filter(c => (c & InputRight) && (c & InputButton1)).length;
  if (played.animal !== 'cow' || running < 60 || jumping < 3)
    fail(`${name}: the taps did not reach the stage as keys: ${played.animal}, ${running} frames right, ${jumping} of them jumping`);
  // A touch brings them back.
  const again = await page.touchscreen.touchStart(width / 2, height - 4);
  await again.end();
  if (await page.evaluate(() => document.getElementById('touch').hidden)) fail(`${name}: a touch does not bring the controls back`);
  await page.close();
  console.log(`ok: ${name} (${width}x${height}): the picture whole, six labelled controls beside it; taps chose the cow and ` +
              `ran right for ${running} frames, jumping in ${jumping} (${played.name})`);
}

// ---- The pause menu's options in the page ----------------------------------------------------------
// The page sizes the picture itself: its options offer no window scale and no scaling (the entry after
// the full screen is the language), and their full screen is the page's, as the page's button and the
// browser have it: chosen with the keys on a desktop and with taps on a phone, it fills the screen at
// once; the page's button leaving it or filling it again, the options show it anew; chosen again, they
// switch from what the page does now.
const pictureSum = page => page.evaluate(() => {
  const data = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 640, 480).data;
  let sum = 0;
  for (let i = 0; i < data.length; i += 4) sum = (sum * 31 + data[i] + 7 * data[i + 1] + 13 * data[i + 2]) >>> 0;
  return sum;
});
const fillsScreen = (page, fills, what) =>
  waitUntil(page, what, fills => !!document.fullscreenElement === fills, 10, fills);

async function optionsInPage(browser, name, width, height, touch) {
  const page = await openPage(browser, 'en-US');
  await page.setViewport(touch ? { width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true } : { width, height });
  await page.goto(`${base}/index.html`);
  await waitFor(page, 'the title screen');
  let controls = {};
  for (const label of Labels) controls[label] = await box(page, `[aria-label=${label}]`);
  const keyOf = { KeyP: 'pause', ArrowDown: 'down', ArrowRight: 'right', KeyZ: 'jump' };
  const act = async key => {
    if (!touch) return pressInMenu(page, key);
    await tapAt(page, controls[keyOf[key]]);
  };
  for (const key of ['KeyP', 'ArrowDown', 'KeyZ']) await act(key); // the options, on the music's volume
  await frames(page, 10);
  await shot(page, `${name}-options.png`);
  await act('ArrowDown');
  await act('ArrowDown'); // past the effects' volume
  await frames(page, 10);
  const off = await pictureSum(page);
  await act('ArrowRight');
  await fillsScreen(page, true, 'the options to fill the screen');
  await frames(page, 10);
  const on = await pictureSum(page);
  if (on === off) fail(`${name}: the options filled the screen, and still say it is not filled`);
  await shot(page, `${name}-options-full.png`);
  if (!touch) {
    await page.click('#fullscreen');
    await fillsScreen(page, false, "the page's button to leave the full screen");
    await frames(page, 10);
    if (await pictureSum(page) !== off) fail(`${name}: the page's button left the full screen, and the options say it is filled`);
    await page.click('#fullscreen');
    await fillsScreen(page, true, "the page's button to fill the screen");
    await frames(page, 10);
    if (await pictureSum(page) !== on) fail(`${name}: the page's button filled the screen, and the options say it is not`);
  }
  await act('ArrowRight');
  await fillsScreen(page, false, 'the options to leave the full screen');
  // The language the game will start in next: the one chosen (an earlier case's), else English.
  const chosen = (/^language=(\w+)$/m.exec((await readUserFile(page, Settings)) || '') || [])[1];
  const next = chosen === 'ja' ? 'en' : 'ja';
  await act('ArrowDown');
  await act('ArrowRight');
  await waitUntil(page, 'the language after the full screen to be changed', (f, next) => {
    try { return new RegExp('^language=' + next + '$', 'm').test(FS.readFile(f, { encoding: 'utf8' })); } catch (e) { return false; }
  }, 10, Settings, next);
  const settings = await readUserFile(page, Settings);
  if (/^(display|scale|scaling)=/m.test(settings)) fail(`${name}: the page's display was saved as the desktop's:\n${settings}`);
  if (page.lines.some(l => /^Log\.txt: .*display: (window scale|\w+ scaling)/.test(l)))
    fail(`${name}: a window scale or scaling was chosen in the page`);
  await page.close();
  console.log(`ok: ${name}: the options' full screen fills the page's screen and leaves it, ${touch ? 'by taps' : "as the page's button does, each showing the other's"}; ` +
              'no window scale or scaling is offered');
}

async function options(browser) {
  await optionsInPage(browser, 'desktop-1366x768', 1366, 768, false);
  await optionsInPage(browser, 'phone-upright', 390, 844, true);
}

// ---- Desktop windows -------------------------------------------------------------------------------
// A PNG as the screenshot gives it (8-bit RGB or RGBA, not interlaced): {width, height, rgba}.
function decodePng(buffer) {
  let at = 8, width, height, channels, data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at), type = buffer.toString('ascii', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 2 && body[9] !== 6)) throw new Error('an unexpected PNG');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data)), stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4), previous = Buffer.alloc(stride), line = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? line[x - channels] : 0, b = previous[x], c = x >= channels ? previous[x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[x] = (raw[y * (stride + 1) + 1 + x] + predictor) & 255;
    }
    for (let x = 0; x < width; x++)
      for (let k = 0; k < 4; k++) rgba[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 255;
    line.copy(previous);
  }
  return { width, height, rgba };
}

// The picture on the page against the game's frame: every screen pixel either the game pixel under
// it or a mix of that pixel and its neighbours across a border (nothing from further away); and every
// screen pixel that lies wholly inside one game pixel, next to an edge of the picture, that game
// pixel itself (a smooth scaling mixes those too; only the pixels across a border may be mixed).
async function sharpness(page) {
  const frame = await page.evaluate(() => Array.from(document.getElementById('canvas').getContext('2d').getImageData(0, 0, 640, 480).data));
  const b = await box(page, '#screen');
  const shown = decodePng(await page.screenshot({ clip: { x: b.x, y: b.y, width: b.width, height: b.height } }));
  let blurred = 0, counted = 0, inside = 0, insideExact = 0;
  const px = (x, y, k) => frame[(Math.min(479, Math.max(0, y)) * 640 + Math.min(639, Math.max(0, x))) * 4 + k];
  const across = shown.width / 640, down = shown.height / 480;
  for (let y = 0; y < shown.height; y += 2) {
    for (let x = 0; x < shown.width; x += 2) {
      const u = (x + 0.5) / across, v = (y + 0.5) / down;
      const nx = Math.min(639, Math.floor(u)), ny = Math.min(479, Math.floor(v));
      const xs = [Math.floor(u - 0.5), Math.floor(u + 0.5)], ys = [Math.floor(v - 0.5), Math.floor(v + 0.5)];
      const whole = Math.floor(x / across) === Math.floor((x + 1) / across - 1e-9) &&
                    Math.floor(y / down) === Math.floor((y + 1) / down - 1e-9);
      let same = true, within = true, contrast = 0;
      for (let k = 0; k < 3; k++) {
        const value = shown.rgba[(y * shown.width + x) * 4 + k];
        const near = [px(xs[0], ys[0], k), px(xs[1], ys[0], k), px(xs[0], ys[1], k), px(xs[1], ys[1], k)];
        if (Math.abs(value - px(nx, ny, k)) > 3) same = false;
        if (value < Math.min(...near) - 3 || value > Math.max(...near) + 3) within = false;
        const around = [px(nx - 1, ny, k), px(nx + 1, ny, k), px(nx, ny - 1, k), px(nx, ny + 1, k)];
        contrast = Math.max(contrast, ...around.map(a => Math.abs(a - px(nx, ny, k))));
      }
      counted++;
      if (!within) blurred++;
      if (whole && contrast > 24) {
        inside++;
        if (same) insideExact++;
      }
    }
  }
  return { width: shown.width, height: shown.height, blurred: blurred / counted, inside: insideExact / inside };
}

async function desktop(browser) {
  for (const [width, height, ratio] of [[1366, 768, 1], [1920, 1080, 1], [1440, 789, 2], [800, 600, 1]]) {
    const page = await openPage(browser, 'en-US');
    await page.setViewport({ width, height, deviceScaleFactor: ratio });
    await page.goto(`${base}/index.html?seed=7`);
    await waitFor(page, 'the title screen');
    await frames(page, 10);
    const picture = await box(page, '#screen');
    const name = `desktop-${width}x${height}${ratio > 1 ? '@' + ratio : ''}`;
    await checkHelp(page, name, 'P: pause / options', width, height);
    await shot(page, name + '.png');
    const sharp = await sharpness(page);
    const scale = sharp.width / 640, whole = Number.isInteger(scale);
    const share = picture.height / height;
    if (!inside(picture, width, height) || share < 0.9)
      fail(`${name}: the picture fills ${(share * 100).toFixed(1)} % of the page's height: ${JSON.stringify(picture)}`);
    if (sharp.blurred > 0.002 || sharp.inside < 0.98)
      fail(`${name}: the picture is not sharp at ${scale.toFixed(3)}: of the screen pixels wholly inside a game pixel ` +
           `next to an edge, ${(sharp.inside * 100).toFixed(1)} % are that pixel; ${(sharp.blurred * 100).toFixed(2)} % ` +
           `of all are mixed from beyond the next`);
    await page.close();
    console.log(`ok: ${name}: the picture ${sharp.width}x${sharp.height} screen pixels (x${scale.toFixed(3)}), ` +
                `${(share * 100).toFixed(1)} % of the height; sharp: ${(sharp.inside * 100).toFixed(1)} % of the screen ` +
                `pixels inside a game pixel by an edge are that pixel, none mixed from further than the next`);
  }
}

// ---- The first frame before the stage's music ------------------------------------------------------
async function firstFrame(browser) {
  const page = await openPage(browser, 'en-US');
  await page.setViewport({ width: 1366, height: 768 });
  await page.evaluateOnNewDocument(recordSound);
  await page.goto(`${base}/index.html?seed=7`);
  await waitFor(page, 'the title screen');
  await waitUntil(page, "the stage's and the chase's music to come", () =>
    ['/data/way.ogg', '/data/boss.ogg'].every(file =>
      performance.getEntriesByType('resource').some(e => e.name.endsWith(file) && e.responseEnd > 0)), 30);
  const timeline = await page.evaluate(() => ({
    firstFrame: window.barnstormFirstFrame,
    resources: performance.getEntriesByType('resource').map(e => ({ file: new URL(e.name).pathname.slice(1), start: e.startTime, end: e.responseEnd })),
    navigation: performance.getEntriesByType('navigation')[0].responseEnd,
  }));
  const music = timeline.resources.filter(r => /^data\/(way|boss)\.ogg$/.test(r.file));
  if (!(timeline.firstFrame > 0) || music.length !== 2 || music.some(r => r.start < timeline.firstFrame))
    fail('the stage\'s music was asked for before the first frame: ' + JSON.stringify(timeline));
  // What arrived before the first frame, compressed as a server would send it.
  const gzip = file => zlib.gzipSync(fs.readFileSync(path.join(site, file)), { level: 9 }).length;
  const before = timeline.resources.filter(r => r.end <= timeline.firstFrame).map(r => r.file).concat(['index.html']);
  const code = before.filter(f => /^index\.(js|wasm)$/.test(f)).reduce((sum, f) => sum + gzip(f), 0);
  const rest = before.filter(f => !/^index\.(js|wasm)$/.test(f)).reduce((sum, f) => sum + gzip(f), 0);
  if (rest > 1024 * 1024) fail(`${(rest / 1024).toFixed(0)} KB gzip of data arrive before the first frame: ${before.join(' ')}`);
  console.log(`ok: the first frame at ${(timeline.firstFrame / 1000).toFixed(2)} s, before the stage's music was asked for ` +
              `(${music.map(r => `${r.file} at ${(r.start / 1000).toFixed(2)} s`).join(', ')}); before it arrived ` +
              `${(rest / 1024).toFixed(0)} KB gzip of page and data and ${(code / 1024).toFixed(0)} KB of code (${before.join(' ')})`);

  // The stage's music plays as the stage starts.
  await pressInMenu(page, 'KeyZ');
  await waitFor(page, 'the select screen');
  await pressInMenu(page, 'KeyZ');
  await waitFor(page, "the stage intro's story");
  const stageAt = await page.evaluate(() => performance.now());
  await new Promise(r => setTimeout(r, 1500));
  const sounding = await page.evaluate(at => window.soundBuffers.filter(b => b.at > at + 200 && b.sound).length, stageAt);
  if (sounding < 5 || page.lines.some(l => /music "data\/way\.ogg" could not be opened/.test(l)))
    fail(`the stage's music does not play: ${sounding} buffers with sound\n` + page.lines.slice(-10).join('\n'));
  await page.close();
  console.log(`ok: the stage's music plays as the stage starts (${sounding} buffers with sound in its first 1.3 s)`);
}

// ---- Play again ----------------------------------------------------------------------------------
async function playAgain(browser) {
  const page = await openPage(browser, 'en-US');
  await page.setViewport({ width: 1366, height: 768 });
  await page.goto(`${base}/index.html`);
  await waitFor(page, 'the title screen');
  await page.evaluate(() => { window.sameDocument = true; });
  await pressInMenu(page, 'Escape');
  await waitUntil(page, 'the game to end after Escape', () => window.barnstormExit !== undefined);
  await waitUntil(page, '"Play again"', () => !document.getElementById('stopped').hidden, 5);
  await shot(page, 'ended.png');
  await page.click('#again');
  await waitFor(page, 'the title screen');
  await pressInMenu(page, 'KeyZ');
  await waitFor(page, 'the select screen');
  if (!(await page.evaluate(() => window.sameDocument === true && window.barnstormExit === undefined)))
    fail('"Play again" reloaded the page');
  await page.close();
  console.log('ok: "Play again" after Escape starts the title anew without a reload, and it plays');
}

// ---- A pad plugged in after the page loaded --------------------------------------------------------
// navigator.getGamepads answers with a pad the test holds (a standard mapping: button 0 the south
// face button, axis 0 the left stick across), connected only once the title shows.
function stubPads() {
  const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: 1,
                axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  let connected = false;
  window.testPad = {
    connect() {
      connected = true;
      const event = new Event('gamepadconnected');
      event.gamepad = pad;
      window.dispatchEvent(event);
    },
    set(button, axis) {
      pad.buttons.forEach((b, i) => { b.pressed = b.touched = i === button; b.value = i === button ? 1 : 0; });
      pad.axes[0] = axis;
      pad.timestamp++;
    },
  };
  navigator.getGamepads = () => connected ? [pad, null, null, null] : [null, null, null, null];
}

async function pads(browser) {
  const page = await openPage(browser, 'en-US');
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.evaluateOnNewDocument(stubPads);
  await page.goto(`${base}/index.html?seed=7`);
  await waitFor(page, 'the title screen');
  await page.evaluate(() => testPad.connect());
  const hold = async (button, axis, count) => {
    await frames(page, 20);
    await page.evaluate((b, a) => testPad.set(b, a), button, axis);
    await frames(page, count);
    await page.evaluate(() => testPad.set(-1, 0));
  };
  await hold(0, 0, 10);                 // south: start
  await waitFor(page, 'the select screen');
  if (!(await page.evaluate(() => document.getElementById('touch').hidden))) fail('the touch controls stay while a pad is played');
  await hold(-1, 1, 10);                // the stick right: the cow
  await hold(0, 0, 10);
  await waitFor(page, "the intro's prompt");
  await hold(0, 0, 10);
  await waitFor(page, 'the run');
  await hold(-1, 1, 90);                // run right
  await hold(0, 1, 10);                 // and jump
  await press(page, 'Escape');
  await waitUntil(page, 'the game to end after Escape', () => window.barnstormExit !== undefined);
  const played = await lastReplay(page);
  const running = played.commands.filter(c => c & InputRight).length;
  const jumping = played.commands.filter(c => (c & InputRight) && (c & InputButton1)).length;
  if (played.animal !== 'cow' || running < 60 || jumping < 1)
    fail(`a pad plugged in after the page loaded does not play: ${played.animal}, ${running} frames right, ${jumping} jumping`);
  await page.close();
  console.log(`ok: a pad plugged in after the page loaded chose the cow, ran right for ${running} frames and jumped; the touch controls made way`);
}

// ---- Offline ---------------------------------------------------------------------------------------
async function offline(browser) {
  let page = await openPage(browser, 'en-US');
  await page.setViewport({ width: 1366, height: 768 });
  await page.goto(`${base}/index.html`);
  await waitFor(page, 'the title screen');
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.close();
  page = await openPage(browser, 'en-US');
  await page.setViewport({ width: 1366, height: 768 });
  await page.setOfflineMode(true);
  await page.goto(`${base}/index.html?lang=ja`);
  await waitFor(page, 'the title screen');
  await pressInMenu(page, 'KeyZ');
  await waitFor(page, 'the select screen');
  await pressInMenu(page, 'KeyZ');
  await waitFor(page, "the stage intro's story");
  await frames(page, 30);
  if (page.lines.some(l => /could not be (fetched|opened)/.test(l))) fail('offline, a file is missing:\n' + page.lines.join('\n'));
  await page.close();
  console.log('ok: with the network cut after the first load, the page loads again and plays into the stage (the service worker)');
}

// A new build served over an old one kept for offline play: the page open goes on with the old build
// whole, the new one installs beside it and serves the next page, whole; a build the server gives
// half (a file that is not the build's) is never installed, and the build in use stays.
function rebuild(mark, goodSums = true) {
  const sha = file => require('crypto').createHash('sha256').update(fs.readFileSync(path.join(site, file))).digest('hex');
  const pageJs = path.join(site, 'page.js'), indexHtml = path.join(site, 'index.html'), worker = path.join(site, 'sw.js');
  fs.writeFileSync(pageJs, fs.readFileSync(pageJs, 'utf8').replace(/\nwindow\.pageBuild = .*\n$/, '\n') + `\nwindow.pageBuild = '${mark}';\n`);
  fs.writeFileSync(indexHtml, fs.readFileSync(indexHtml, 'utf8').replace(/"id": "[^"]*"/, `"id": "${mark}"`));
  let text = fs.readFileSync(worker, 'utf8').replace(/^var Build = .*;$/m, `var Build = "${mark}";`);
  for (const file of ['page.js', 'index.html'])
    text = text.replace(new RegExp(`"${file.replace('.', '\\.')}": "[0-9a-f]+"`), `"${file}": "${goodSums ? sha(file) : '0'.repeat(64)}"`);
  fs.writeFileSync(worker, text);
}

// The page asks the server for the build now there, and waits until the browser has finished
// installing it (or given it up): then registration.waiting is a build installed whole, or none.
async function installSettled(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update().catch(() => {}); // a build that fails to install rejects it
    while (registration.installing) await new Promise(r => setTimeout(r, 100));
    return !!registration.waiting;
  });
}

async function update(browser) {
  const saved = {};
  for (const file of ['page.js', 'index.html', 'sw.js']) saved[file] = fs.readFileSync(path.join(site, file));
  const builds = async page => page.evaluate(() => `${window.BarnstormBuild.id}/${window.pageBuild || 'first'}`);
  const open = async () => {
    const page = await openPage(browser, 'en-US');
    await page.setViewport({ width: 1366, height: 768 });
    await page.goto(`${base}/index.html`);
    await waitFor(page, 'the title screen');
    return page;
  };
  try {
    let page = await open();
    const first = (await builds(page)).split('/')[0];
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await waitFor(page, 'the title screen');
    rebuild('second');
    await page.reload();
    await waitFor(page, 'the title screen');
    if (await builds(page) !== `${first}/first`) fail('a page open when a new build came runs ' + await builds(page));
    if (!await installSettled(page)) fail('the new build was not installed beside the one in use');
    await page.close();
    // The new build takes over once the browser has let go of the old build's last page, in its own
    // time: until then a page opened is the old build's, whole (and is closed again).
    const start = Date.now();
    for (page = await open(); await builds(page) === `${first}/first`; page = await open()) {
      if (Date.now() - start > WaitSeconds * 1000) fail('the new build never took over from the old one');
      await page.close();
    }
    if (await builds(page) !== 'second/second') fail('once the old pages are gone, the page runs ' + await builds(page));
    rebuild('third', false);
    if (await installSettled(page)) fail('a build the server gives half was installed');
    await page.close();
    page = await open();
    if (await builds(page) !== 'second/second') fail('a build the server gives half was installed: the page runs ' + await builds(page));
    await page.close();
    console.log('ok: a new build installs beside the one in use and serves the next page whole; a half-served one is never installed');
  } finally {
    for (const file of Object.keys(saved)) fs.writeFileSync(path.join(site, file), saved[file]);
  }
}

async function main() {
  const cases = {
    phone: async b => { await phone(b, 390, 844, 'phone-upright'); await phone(b, 844, 390, 'phone-turned'); },
    desktop, 'first-frame': firstFrame, again: playAgain, pad: pads, offline, update, options,
  };
  for (const name of only.length ? only : Object.keys(cases)) {
    const browser = await launch(work);
    try {
      await cases[name](browser);
    } catch (error) {
      await report(error);
    } finally {
      await browser.close();
    }
  }
}

main().catch(report);
