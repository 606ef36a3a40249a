// The web build in headless Chromium, as a player meets it: the page served from 127.0.0.1 shows the
// title (written to WORK/title.png for the caller to compare with the desktop's), Z and Z lead to the
// select screen and the stage, the browser's language and ?lang= choose the texts, ?seed= the storm,
// the settings and the replays outlast a reload (IndexedDB) and the last replay is offered for
// download, a game is copied as a link that plays it back (so does the desktop's link to the
// whole-game replay; a damaged one is refused), Log.txt reaches the console, and the committed
// whole-game replay ends as recorded.
//   usage: node page_test.js BASE_URL WORK REPLAY_NAME [--timedemo | --frame-times | --main-thread]
// BASE_URL serves build-web/ and the replay. With --timedemo it only plays the replay as fast as the
// page goes and prints the game's timedemo lines (the frame cost in the page). With --frame-times it
// plays the replay at the page's pace and prints the time between the page's animation frames around
// each start of a music file (a stall there is a frame the player sees missing). With --main-thread
// it measures how busy the page keeps the browser's main thread at 60 frames a second, against a
// bare canvas page (bench/web_main_thread.sh serves it).
'use strict';
const fs = require('fs');
const path = require('path');
const { fail, report, launch, openPage, screens, waitFor, waitUntil, logHas, frames, pressInMenu, press,
        readUserFile, recordSound } = require('./lib');

const [base, work, replayName, mode] = process.argv.slice(2);

async function timedemo(browser) {
  const page = await openPage(browser);
  await page.goto(`${base}/index.html?replay=${replayName}&timedemo=1`);
  await waitUntil(page, 'the end of the timedemo', () => window.barnstormExit !== undefined, 600);
  page.lines.filter(line => line.startsWith('timedemo:')).forEach(line => console.log(line));
  const status = await page.evaluate(() => window.barnstormExit);
  if (status !== 0) fail('the timedemo ended with status ' + status);
}

// Every animation frame's time (performance.now() in the page) and when each music file is opened
// (emscripten's FS.open, through which the game's fopen goes, wrapped as the page's script sets FS up);
// with recordSound, each buffer of sound (a sound that stopped in a buffer and did not come back is
// the decode behind the music: a gap the player hears).
function recordFrames() {
  window.frameTimes = { frames: [], opens: [] };
  let fs;
  Object.defineProperty(window, 'FS', {
    configurable: true,
    get: () => fs,
    set: value => {
      fs = value;
      const open = value.open;
      value.open = function (file, ...rest) {
        if (typeof file === 'string' && file.endsWith('.ogg')) frameTimes.opens.push({ file, at: performance.now() });
        return open.call(this, file, ...rest);
      };
    },
  });
  (function tick() {
    frameTimes.frames.push(performance.now());
    requestAnimationFrame(tick);
  })();
}

// The longest time between two animation frames in the two seconds from each opening of a music file.
async function printFrameTimes(page, what) {
  const { frames, opens, buffers } = await page.evaluate(() => Object.assign({ buffers: window.soundBuffers }, window.frameTimes));
  const gaps = frames.slice(1).map((t, i) => ({ at: frames[i], ms: t - frames[i] }));
  if (opens.length === 0) fail('no music file was opened');
  const after = gaps.filter(g => g.at >= opens[0].at).map(g => g.ms).sort((a, b) => a - b);
  console.log(`${what}: ${after.length} frames from the first music on, median ${after[after.length >> 1].toFixed(1)} ms, ` +
              `longest ${after[after.length - 1].toFixed(1)} ms`);
  // A cut is a gap when sound comes back after it (not the music's end or a change of track); so is a
  // silent buffer between two with sound.
  const first = buffers.findIndex(b => b.sound);
  const cuts = buffers.filter((b, i) => b.cut && buffers.slice(i + 1, i + 3).some(n => n.sound) &&
                                        !opens.some(o => o.at > b.at - 100 && o.at < b.at + 100));
  const silent = buffers.filter((b, i) => i > first && !b.sound && buffers.slice(i + 1).some(n => n.sound));
  console.log(`  ${buffers.length} buffers of sound, ${first} silent before the first music, ` +
              `then ${silent.length} silent and ${cuts.length} cut short with sound after` +
              (cuts.length + silent.length ? ' at ' + cuts.concat(silent).map(c => (c.at / 1000).toFixed(2)).join(' ') + ' s' : ''));
  for (const open of opens) {
    // The frame under way when the file was opened (during the page's loading, that is the loading
    // too), and the longest of the two seconds after it.
    const under = gaps.find(g => g.at + g.ms >= open.at) || { ms: 0 };
    const after = gaps.filter(g => g.at > open.at && g.at < open.at + 2000);
    const worst = Math.max(0, ...after.map(g => g.ms));
    console.log(`  ${open.file} opened at ${(open.at / 1000).toFixed(2)} s: that frame ${under.ms.toFixed(1)} ms, ` +
                `the longest of the next 2 s ${worst.toFixed(1)} ms (${after.length} frames)`);
  }
}

// The title, Z and Z into the stage's intro, as a player goes; then the whole-game replay, which
// starts at the stage and goes on to the chase.
async function frameTimes(browser) {
  let page = await openPage(browser);
  await page.evaluateOnNewDocument(recordSound);
  await page.evaluateOnNewDocument(recordFrames);
  await page.goto(`${base}/index.html?lang=ja&seed=1234`);
  await waitFor(page, 'the title screen');
  await pressInMenu(page, 'KeyZ');
  await waitFor(page, 'the select screen');
  await pressInMenu(page, 'KeyZ');
  await waitFor(page, "the stage intro's story");
  await new Promise(r => setTimeout(r, 2500));
  await printFrameTimes(page, 'title, select and the stage');
  await page.close();
  page = await openPage(browser);
  await page.evaluateOnNewDocument(recordSound);
  await page.evaluateOnNewDocument(recordFrames);
  await page.goto(`${base}/index.html?replay=${replayName}`);
  await waitUntil(page, 'the replay to end', () => window.barnstormExit !== undefined, 300);
  await printFrameTimes(page, 'the whole-game replay');
}

// A bare canvas page: at each animation frame a row of its 640x480 picture changes and the picture
// is put on the canvas, as little as a page that shows a game's frames does. Its canvas is shown where
// and as large as the game's page shows its picture (box: CSS pixels), its pixels kept square as
// there: the browser's work to send the canvas on to the screen grows with that size, and a picture
// shown at 640x480 would be measured against one that fills the page.
const BarePage = box => `<!doctype html><style>html, body { margin: 0; overflow: hidden; background: #000; }
#c { position: absolute; left: ${box.x}px; top: ${box.y}px; width: ${box.width}px; height: ${box.height}px;
     image-rendering: pixelated; }</style>
<canvas id="c" width="640" height="480"></canvas><script>
const context = document.getElementById('c').getContext('2d'), picture = context.createImageData(640, 480);
let frame = 0;
(function tick() {
  const row = (frame % 480) * 640 * 4;
  for (let i = row; i < row + 640 * 4; i += 4) { picture.data[i] = frame & 255; picture.data[i + 3] = 255; }
  context.putImageData(picture, 0, 0);
  ++frame;
  requestAnimationFrame(tick);
})();
</script>`;

// The share of the main thread's time spent in tasks over some seconds, by the browser's own count
// (the DevTools protocol's TaskDuration and Timestamp), and the animation frames meanwhile.
async function busyShare(page, seconds) {
  await page.evaluate(() => { window.animationFrames = 0; (function count() { ++window.animationFrames; requestAnimationFrame(count); })(); });
  const before = await page.metrics();
  await new Promise(r => setTimeout(r, seconds * 1000));
  const after = await page.metrics();
  const frames = await page.evaluate(() => window.animationFrames);
  const elapsed = after.Timestamp - before.Timestamp;
  return { busy: (after.TaskDuration - before.TaskDuration) / elapsed, fps: frames / elapsed };
}

// Rounds of the game (the whole-game replay at its own pace, measured from five seconds in, in the
// run) and the bare page in turn, so that a changing load falls on both alike.
async function mainThread(browser) {
  const rounds = 3, seconds = 20, settle = Number(process.env.SETTLE_SECONDS || 5), ratios = [];
  // VIEWPORT=1920x1080: a page whose picture is no whole multiple of the game's.
  const viewport = /^(\d+)x(\d+)$/.exec(process.env.VIEWPORT || '');
  for (let round = 1; round <= rounds; ++round) {
    let page = await openPage(browser);
    if (viewport) await page.setViewport({ width: Number(viewport[1]), height: Number(viewport[2]) });
    await page.goto(`${base}/index.html?replay=${replayName}`);
    await new Promise(r => setTimeout(r, settle * 1000));
    const game = await busyShare(page, seconds);
    const box = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height };
    });
    await page.close();
    page = await openPage(browser);
    if (viewport) await page.setViewport({ width: Number(viewport[1]), height: Number(viewport[2]) });
    await page.setContent(BarePage(box));
    await new Promise(r => setTimeout(r, 1000));
    const bare = await busyShare(page, seconds);
    await page.close();
    ratios.push(game.busy / bare.busy);
    console.log(`round ${round}: the game's page ${(game.busy * 100).toFixed(1)} % busy at ${game.fps.toFixed(1)} ` +
                `frames a second, the bare page ${(bare.busy * 100).toFixed(1)} % at ${bare.fps.toFixed(1)}: ` +
                `ratio ${(game.busy / bare.busy).toFixed(2)} (the picture ${box.width}x${box.height} CSS pixels)`);
  }
  ratios.sort((a, b) => a - b);
  console.log(`main thread, the game's page over a bare canvas page: median ratio ${ratios[rounds >> 1].toFixed(2)}`);
}

async function main() {
  const browser = await launch(work);
  try {
    if (mode === '--timedemo') return await timedemo(browser);
    if (mode === '--frame-times') return await frameTimes(browser);
    if (mode === '--main-thread') return await mainThread(browser);
    const Home = '/home/web_user';

    // The title, in Japanese as asked, as the desktop draws it; the time until it shows.
    let page = await openPage(browser, 'en-US');
    const loadStart = Date.now();
    await page.goto(`${base}/index.html?lang=ja&seed=1234`);
    await waitFor(page, 'the title screen');
    console.log(`title shown ${((Date.now() - loadStart) / 1000).toFixed(2)} s after the page was asked for`);
    await new Promise(r => setTimeout(r, 500)); // the title is still; let a frame or two settle
    const png = await page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
    fs.writeFileSync(path.join(work, 'title.png'), Buffer.from(png.split(',')[1], 'base64'));
    if (!logHas(page, 'language: ja, as asked')) fail('?lang=ja did not choose Japanese:\n' + page.lines.join('\n'));
    if (!logHas(page, 'seed 1234 (given with --seed)')) fail('?seed=1234 did not seed the storm');
    if (!logHas(page, 'font: IPAGothic')) fail('the bundled font was not used');
    console.log('ok: the title, ?lang=ja and ?seed=, Log.txt in the console');

    // Mute is a setting: it must outlast the reload below.
    await press(page, 'KeyM');
    await waitUntil(page, 'mute to be saved',
                    h => { try { return /mute=1/.test(FS.readFile(h + '/.config/barnstorm/settings.conf', { encoding: 'utf8' })); } catch (e) { return false; } }, 10, Home);

    // Z and Z: the select screen, then the stage's intro; Escape there ends the game, recorded.
    await pressInMenu(page, 'KeyZ');
    await waitFor(page, 'the select screen');
    await pressInMenu(page, 'KeyZ');
    await waitFor(page, "the stage intro's story");
    await waitFor(page, "the intro's prompt");
    await page.keyboard.down('KeyZ');
    await waitFor(page, 'the run');
    await page.keyboard.up('KeyZ');
    console.log('ok: Z and Z lead to the select screen and the stage');
    await press(page, 'Escape');
    await waitUntil(page, 'the game to end after Escape', () => window.barnstormExit !== undefined);
    await waitUntil(page, 'the replay to be offered', () => !document.getElementById('replay').hidden, 10);
    const offered = await page.evaluate(() => {
      const a = document.getElementById('replay');
      return fetch(a.href).then(r => r.text()).then(text => ({ name: a.download, text }));
    });
    if (!/-chicken-quit\.replay$/.test(offered.name) || !offered.text.startsWith('barnstorm-replay'))
      fail('the page offers ' + offered.name + ': ' + offered.text.slice(0, 80));
    console.log('ok: the last replay offered for download (' + offered.name + ')');
    // The game just played, as a link: the button puts this page's address with the run after #run=
    // on the clipboard (or on the page when the clipboard says no), and that address plays it back.
    await page.click('#runlink');
    await waitUntil(page, 'the link to the run', () => !!window.barnstormRunLink, 10);
    const playedLink = await page.evaluate(() => window.barnstormRunLink);
    if (!/#run=[A-Za-z0-9_-]+$/.test(playedLink)) fail('the link to the run is ' + playedLink);
    // Give the last writes time to reach IndexedDB, then come back.
    await new Promise(r => setTimeout(r, 1000));
    await page.close();

    page = await openPage(browser, 'ja-JP');
    await page.goto(`${base}/index.html`);
    await waitFor(page, 'the title screen');
    const settings = await readUserFile(page, Home + '/.config/barnstorm/settings.conf');
    if (!settings || !/^mute=1$/m.test(settings)) fail('the settings did not outlast the reload: ' + settings);
    const kept = await page.evaluate(h => FS.readdir(h + '/.local/state/barnstorm/replays'), Home);
    if (!kept.includes(offered.name)) fail('the replay did not outlast the reload: ' + kept.join(' '));
    if (!logHas(page, 'language: ja, from the locale (LANG=ja_JP.UTF-8)'))
      fail('a ja-JP browser did not choose Japanese:\n' + page.lines.filter(l => l.includes('language')).join('\n'));
    await page.close();
    console.log('ok: the settings and the replay outlast a reload; a ja-JP browser reads Japanese');

    page = await openPage(browser, 'de-DE');
    await page.goto(`${base}/index.html`);
    await waitFor(page, 'the title screen');
    if (!logHas(page, 'language: en, from the locale (LANG=de_DE.UTF-8)')) fail('a de-DE browser did not choose English');
    await page.close();
    console.log('ok: a de-DE browser reads English');

    // A game that cannot start says why on the page, in the game's words or the page's, the address's
    // bytes shown as text (never as markup), control characters as '?'.
    for (const [query, expected] of [
      ['?seed=%1b[31m<b>x</b>', /^The game stopped: --seed needs a whole number from 0 to 4294967295, not '\\x1b\[31m<b>x<\/b>'$/],
      ['?replay=missing<i>.replay', /^The replay "missing<i>\.replay" could not be fetched \(404 File not found\)\.$/],
    ]) {
      page = await openPage(browser, 'en-US');
      await page.goto(`${base}/index.html${query}`);
      await waitUntil(page, 'the page to say why the game stopped', () => /stopped|could not/.test(document.getElementById('why').textContent), 20);
      const said = await page.evaluate(() => ({ text: document.getElementById('why').textContent,
                                                 markup: document.getElementById('why').children.length }));
      if (!expected.test(said.text) || said.markup !== 0) fail(`${query}: the page says ${JSON.stringify(said)}`);
      await page.close();
    }
    console.log('ok: a bad ?seed= and a missing ?replay= are said on the page, escaped');

    // The links: the game just played, and the committed whole game as the desktop's barnstorm --link
    // writes it, each played back to its end as recorded; a link with a letter changed is refused and
    // the page says why.
    const wholeGameLink = process.env.BARNSTORM_RUN_LINK;
    if (!wholeGameLink) fail('no BARNSTORM_RUN_LINK: the desktop game\'s link to the whole-game replay');
    const runLinks = [
      { what: 'the link to the game just played', url: playedLink, status: 0, seconds: 60 },
      // As fast as the page goes: the replay below plays the same game at the game's own pace.
      { what: "the whole game's link", url: `${base}/index.html?timedemo=1#run=${wholeGameLink}`, status: 0, seconds: 300 },
      { what: 'a damaged link', url: `${base}/index.html#run=${wholeGameLink.slice(0, 10)}Q${wholeGameLink.slice(11)}`,
        status: 2, seconds: 30 },
    ];
    for (const link of runLinks) {
      page = await openPage(browser, 'en-US');
      const start = Date.now();
      await page.goto(link.url);
      await waitUntil(page, 'the end of ' + link.what, () => window.barnstormExit !== undefined, link.seconds);
      const ended = await page.evaluate(() => window.barnstormExit);
      if (ended !== link.status)
        fail(link.what + ' ended with status ' + ended + ':\n' + page.lines.slice(-10).join('\n'));
      const said = await page.evaluate(() => document.getElementById('why').textContent);
      if (link.status !== 0 && !/^The game stopped: .*a link to a run that is damaged/.test(said))
        fail(link.what + ' was refused without its reason on the page: ' + said);
      console.log(`ok: ${link.what} (${link.url.length - link.url.indexOf('#run=') - 5} letters) ` +
                  `${link.status ? 'is refused' : 'plays back as recorded'} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
      await page.close();
    }

    // The committed whole game, played back in the page at the game's own pace, ends as recorded.
    page = await openPage(browser, 'en-US');
    const replayStart = Date.now();
    await page.goto(`${base}/index.html?replay=${replayName}`);
    await waitUntil(page, 'the replay to end', () => window.barnstormExit !== undefined, 300);
    const status = await page.evaluate(() => window.barnstormExit);
    if (status !== 0) fail('the replay ended with status ' + status + ':\n' + page.lines.slice(-10).join('\n'));
    console.log(`ok: the whole-game replay ends as recorded (${((Date.now() - replayStart) / 1000).toFixed(1)} s)`);
  } catch (error) {
    await report(error);
  } finally {
    await browser.close();
  }
}

main().catch(report);
