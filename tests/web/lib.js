// What the page tests share: headless Chromium as a player's browser, the page's screens told apart by
// the canvas as the desktop's window tests tell them by a screenshot, keys pressed as a player does.
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const WaitSeconds = 60;
let work = '.'; // where a failure leaves the canvas

let lastPage = null; // its canvas is kept on a failure, as WORK/failure-canvas.png

class TestFailure extends Error {}
function fail(message) {
  throw new TestFailure(message);
}

async function report(error) {
  console.error('FAIL: ' + (error instanceof TestFailure ? error.message : error.stack || String(error)));
  try {
    if (lastPage && !lastPage.isClosed()) {
      const png = await lastPage.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
      fs.writeFileSync(path.join(work, 'failure-canvas.png'), Buffer.from(png.split(',')[1], 'base64'));
      console.error('the canvas at the failure: ' + path.join(work, 'failure-canvas.png'));
    }
  } catch (e) {}
  process.exit(1);
}

async function launch(workFolder) {
  work = workFolder;
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required',
           '--user-data-dir=' + fs.mkdtempSync(path.join(work, 'profile-'))],
  });
}

// A page whose console is kept, with navigator.language as given.
async function openPage(browser, language) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 1024 });
  page.lines = [];
  page.on('console', message => page.lines.push(message.text()));
  page.on('pageerror', error => page.lines.push('page error: ' + error.message));
  lastPage = page;
  if (language)
    await page.evaluateOnNewDocument(l => Object.defineProperty(navigator, 'language', { get: () => l }), language);
  return page;
}

// The mean brightness (0-1) and the share of white pixels of a region of the canvas, as the desktop's
// window tests read a screenshot (tests/window/lib.sh).
async function region(page, w, h, x, y) {
  return page.evaluate((w, h, x, y) => {
    const canvas = document.getElementById('canvas');
    if (canvas.width !== 640 || canvas.height !== 480) return null;
    const data = canvas.getContext('2d').getImageData(x, y, w, h).data;
    let sum = 0, white = 0;
    for (let i = 0; i < data.length; i += 4) {
      sum += data[i] + data[i + 1] + data[i + 2];
      if (data[i] > 240 && data[i + 1] > 240 && data[i + 2] > 240) white++;
    }
    return { mean: sum / (3 * 255 * w * h), white: white / (w * h) };
  }, w, h, x, y);
}
const white = async (page, ...r) => ((await region(page, ...r)) || { white: -1 }).white;
const mean = async (page, ...r) => ((await region(page, ...r)) || { mean: -1 }).mean;
const screens = {
  'the title screen': async p => (await mean(p, 500, 280, 70, 60)) > 0.1 && (await mean(p, 60, 30, 300, 200)) > 0.05 &&
                                 (await mean(p, 60, 40, 0, 0)) >= 0 && (await mean(p, 60, 40, 0, 0)) < 0.02,
  'the select screen': async p => (await mean(p, 400, 50, 120, 50)) > 0.05 && (await mean(p, 60, 30, 300, 200)) >= 0 &&
                                  (await mean(p, 60, 30, 300, 200)) < 0.01,
  "the stage intro's story": async p => (await white(p, 320, 16, 150, 362)) > 0.05,
  "the intro's prompt": async p => (await white(p, 180, 16, 450, 460)) > 0.05,
  'the run': async p => (await white(p, 320, 16, 150, 362)) === 0 && (await white(p, 180, 16, 450, 460)) === 0,
};

async function waitFor(page, what, seconds = WaitSeconds, gone = false) {
  const start = Date.now();
  while (Date.now() - start < seconds * 1000) {
    if (page.isClosed()) fail('the page closed while waiting for ' + what);
    if ((await screens[what](page)) !== gone) return (Date.now() - start) / 1000;
    await new Promise(r => setTimeout(r, 100));
  }
  fail('timed out waiting for ' + what + '; console:\n' + page.lines.slice(-30).join('\n'));
}

async function waitUntil(page, what, test, seconds = WaitSeconds, ...args) {
  const start = Date.now();
  while (Date.now() - start < seconds * 1000) {
    if (await page.evaluate(test, ...args)) return;
    await new Promise(r => setTimeout(r, 250));
  }
  fail('timed out waiting for ' + what + '; console:\n' + page.lines.slice(-30).join('\n'));
}

function logHas(page, text) {
  return page.lines.some(line => line.startsWith('Log.txt: ') && line.includes(text));
}

// Waits for frames of the page (the game's retraces come at its animation frames).
async function frames(page, count) {
  await page.evaluate(n => new Promise(resolve => {
    (function count() { if (--n <= 0) resolve(); else requestAnimationFrame(count); })();
  }), count);
}

// A menu shows its picture, waits ten frames, then waits for every key to be let go and one to be
// pressed, and reads the keys while it is held: a press from the twentieth frame after the screen
// came, held for ten, is taken once, however slow the page runs.
async function pressInMenu(page, key) {
  await frames(page, 20);
  await page.keyboard.down(key);
  await frames(page, 10);
  await page.keyboard.up(key);
}

async function press(page, key) {
  await page.keyboard.down(key);
  await new Promise(r => setTimeout(r, 150));
  await page.keyboard.up(key);
}

async function readUserFile(page, file) {
  return page.evaluate(f => { try { return FS.readFile(f, { encoding: 'utf8' }); } catch (e) { return null; } }, file);
}

// Run in the page before its scripts (page.evaluateOnNewDocument): every buffer of sound SDL hands
// Web Audio goes into window.soundBuffers as {at (performance.now()), sound: whether it had any,
// cut: whether the sound stopped in it (more than 64 samples before its end)}.
function recordSound() {
  window.soundBuffers = [];
  const handler = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  Object.defineProperty(ScriptProcessorNode.prototype, 'onaudioprocess', {
    configurable: true,
    get() { return handler.get.call(this); },
    set(process) {
      handler.set.call(this, event => {
        process(event);
        const left = event.outputBuffer.getChannelData(0), right = event.outputBuffer.getChannelData(1);
        let last = -1;
        for (let i = 0; i < left.length; i++) if (left[i] !== 0 || right[i] !== 0) last = i;
        window.soundBuffers.push({ at: performance.now(), sound: last >= 0, cut: last >= 0 && last < left.length - 64 });
      });
    },
  });
}

// From the title to the stage's run, as a player goes: Z, Z, and Z at the intro's prompt.
async function toRun(page) {
  await pressInMenu(page, 'KeyZ');
  await waitFor(page, 'the select screen');
  await pressInMenu(page, 'KeyZ');
  await waitFor(page, "the intro's prompt");
  await page.keyboard.down('KeyZ');
  await waitFor(page, 'the run');
  await page.keyboard.up('KeyZ');
}

// A page brought to the front, to be played: a tab in the background has no animation frames, and so
// no game running. Its canvas is the one kept on a failure.
async function toFront(page) {
  await page.bringToFront();
  lastPage = page;
}

module.exports = {
  toFront, recordSound, toRun,
  WaitSeconds, TestFailure, fail, report, launch, openPage, region, white, mean, screens, waitFor, waitUntil,
  logHas, frames, pressInMenu, press, readUserFile,
};
