// The player's files in the browser, as a careless or unlucky player meets them: two tabs of the game
// at once keep each other's settings and replays, whether or not they hear each other; entries in the
// store that the game did not write are left alone, said so in the console, and stop nothing; two
// tabs counting games at once, each before it heard of the other's, keep every game in the records
// and the better of each best; a full
// or refused store is said on the page, and saving goes on once there is room; a game under way
// outlasts a reload, a closed tab and a hidden one, as a quit where it stood.
//   usage: node store_test.js BASE_URL WORK [CASE...]
// CASE: tabs, deaf-tabs, records, deaf-records, hand-written, full, left (all of them when none is named).
'use strict';
const { toFront, toRun, fail, report, launch, openPage, waitFor, waitUntil, pressInMenu, press, readUserFile } =
  require('./lib');

const [base, work, ...only] = process.argv.slice(2);
const Home = '/home/web_user';
const Settings = Home + '/.config/barnstorm/settings.conf';
const Replays = Home + '/.local/state/barnstorm/replays';
const Records = Home + '/.local/state/barnstorm/records.conf';

// Every entry of the store, read by a page of the site that is not the game: key -> {timestamp,
// mode, text}, the timestamp as its type or its time.
async function readStore(browser) {
  const page = await browser.newPage();
  await page.goto(`${base}/no-game-here`);
  const entries = await page.evaluate(home => new Promise((resolve, reject) => {
    const request = indexedDB.open(home);
    request.onerror = () => reject(String(request.error));
    request.onsuccess = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return resolve({}); }
      const found = {};
      const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) { db.close(); return resolve(found); }
        const v = c.value || {};
        found[String(c.key)] = {
          timestamp: v.timestamp instanceof Date ? v.timestamp.getTime() : typeof v.timestamp,
          mode: v.mode,
          text: v.contents instanceof Uint8Array ? new TextDecoder().decode(v.contents) : null,
        };
        c.continue();
      };
    };
  }), Home);
  await page.close();
  return entries;
}

// Writes entries into the store by hand ([key, value] in the page, built by make), as another program
// of the site, or a player in the browser's tools, would.
async function writeStore(browser, make) {
  const page = await browser.newPage();
  await page.goto(`${base}/no-game-here`);
  await page.evaluate((home, make) => new Promise((resolve, reject) => {
    const request = indexedDB.open(home, 21);
    request.onupgradeneeded = () => {
      const store = request.result.createObjectStore('FILE_DATA');
      store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    request.onerror = () => reject(String(request.error));
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction('FILE_DATA', 'readwrite');
      for (const [key, value] of (0, eval)(make)()) transaction.objectStore('FILE_DATA').put(value, key);
      transaction.oncomplete = () => { db.close(); resolve(); };
      transaction.onerror = () => reject(String(transaction.error));
    };
  }), Home, make.toString());
  await page.close();
}

const replaysIn = entries => Object.keys(entries).filter(k => k.startsWith(Replays + '/') && k.endsWith('.replay')).sort();
const commandsOf = text => Number((/^end \w+ (\d+)$/m.exec(text || '') || [])[1]);

// A page that does not hear the page's other tabs (a browser without BroadcastChannel, or a message
// not yet come): only the store itself keeps the tabs' files apart.
async function openDeafPage(browser) {
  const page = await openPage(browser, 'en-US');
  await page.evaluateOnNewDocument(() => { delete window.BroadcastChannel; });
  return page;
}

// A page that hears the other tabs late: each message comes this long after it was sent, as when a
// tab counts a game just after another did.
const LateSeconds = 8;
async function openLatePage(browser) {
  const page = await openPage(browser, 'en-US');
  await page.evaluateOnNewDocument(late => {
    const Channel = window.BroadcastChannel;
    window.BroadcastChannel = class {
      constructor(name) {
        this.channel = new Channel(name);
        this.onmessage = null;
        this.channel.onmessage = event => setTimeout(() => this.onmessage && this.onmessage({ data: event.data }), late);
      }
      postMessage(message) { this.channel.postMessage(message); }
      close() { this.channel.close(); }
    };
  }, LateSeconds * 1000);
  return page;
}

async function toTitle(page, query = '') {
  await page.goto(`${base}/index.html${query}`);
  await waitFor(page, 'the title screen');
}

async function playAndQuit(page) {
  await toRun(page);
  await press(page, 'Escape');
  await waitUntil(page, 'the game to end after Escape', () => window.barnstormExit !== undefined);
}

// The value of a key=value line of a file's text (the last one for the key), or undefined.
function valueOf(text, key) {
  const lines = (text || '').split('\n').filter(l => l.startsWith(key + '=')).map(l => l.slice(key.length + 1).replace(/\r$/, ''));
  return lines[lines.length - 1];
}

async function settled(page) {
  await new Promise(r => setTimeout(r, 500));
}

// Three tabs at once, each loaded before the others wrote anything: A mutes the music and B turns it
// down in the pause menu (two settings), A and C each play a game (two replays).
async function tabsAtOnce(browser, deaf) {
  const what = deaf ? 'three tabs that do not hear each other' : 'three tabs at once';
  await writeStore(browser, () => [['/home/web_user/.config/barnstorm/settings.conf',
    { timestamp: new Date(), mode: 33188, contents: new TextEncoder().encode('# the player\'s own line\nplayer_note=mine\n') }]]);
  const open = deaf ? openDeafPage : b => openPage(b, 'en-US');
  const [a, b, c] = [await open(browser), await open(browser), await open(browser)];
  for (const page of [a, b, c]) {
    await toFront(page);
    await toTitle(page);
  }
  await toFront(a);
  await press(a, 'KeyM');                    // mute=1, by A
  await settled(a);
  if (!deaf) {
    await waitUntil(b, "A's settings in B", f => {
      try { return /^mute=1$/m.test(FS.readFile(f, { encoding: 'utf8' })); } catch (e) { return false; }
    }, 10, Settings);
  }
  await toFront(b);
  // music_volume=9, by B: the pause menu's options, the music's volume one step down.
  for (const key of ['KeyP', 'ArrowDown', 'KeyZ', 'ArrowLeft', 'Escape', 'Escape']) await pressInMenu(b, key);
  await settled(b);
  await toFront(a);
  await playAndQuit(a);
  await settled(a);
  await toFront(c);
  await playAndQuit(c);
  await settled(c);
  const store = await readStore(browser);
  const settings = (store[Settings] || {}).text;
  if (!settings || !/^# the player's own line$/m.test(settings) || !/^player_note=mine$/m.test(settings) ||
      !/^mute=1$/m.test(settings) || !/^music_volume=9$/m.test(settings))
    fail(what + ': the settings stored lost a tab\'s line:\n' + settings);
  const replays = replaysIn(store);
  if (replays.length !== 2 || !/\/000001_.*-chicken-quit\.replay$/.test(replays[0]) ||
      !/\/000002_.*-chicken-quit\.replay$/.test(replays[1]))
    fail(what + ': the store does not hold both tabs\' replays under names of their own: ' + replays.join(' '));
  if (!deaf) {
    // Each tab whose game still runs has them all (A's has ended: it hears no more).
    for (const page of [b, c]) {
      const home = await page.evaluate(d => FS.readdir(d).filter(n => n.endsWith('.replay')).sort(), Replays);
      if (home.join(' ') !== replays.map(r => r.slice(Replays.length + 1)).join(' '))
        fail(what + ': a tab does not have the others\' replays: ' + home.join(' '));
    }
  }
  for (const page of [a, b, c]) await page.close();
  console.log(`ok: ${what} keep every tab's settings (merged by key, the player's lines kept) and replays (by name)`);
}

// Two tabs at once, each counting two games, each game counted before the tab heard of the other's
// last (late messages, or none): the records keep every game, the farthest run (and the replay it
// names, under the name the store gave it), the player's line and a key of a later version's.
async function recordsAtOnce(browser, deaf) {
  const what = deaf ? 'two tabs that do not hear each other' : 'two tabs that hear each other late';
  await writeStore(browser, () => [['/home/web_user/.local/state/barnstorm/records.conf',
    { timestamp: new Date(), mode: 33188, contents: new TextEncoder().encode('# the player\'s note\nlater.version.key=7\n') }]]);
  const open = deaf ? openDeafPage : openLatePage;
  const [a, b] = [await open(browser), await open(browser)];
  for (const page of [a, b]) {
    await toFront(page);
    await toTitle(page);
  }
  const homeFarthest = [];
  // Both in the run; then the first runs right for a while and quits, the other quits at once (each
  // tab stands still in the background meanwhile).
  async function round(first, second, firstRuns, secondRuns) {
    for (const page of [first, second]) {
      await toFront(page);
      await toRun(page);
    }
    for (const [page, seconds] of [[first, firstRuns], [second, secondRuns]]) {
      await toFront(page);
      if (seconds) {
        await page.keyboard.down('ArrowRight');
        await new Promise(r => setTimeout(r, seconds * 1000));
        await page.keyboard.up('ArrowRight');
      }
      await press(page, 'Escape');
      await waitUntil(page, 'the game to end after Escape', () => window.barnstormExit !== undefined);
      homeFarthest.push(Number(valueOf(await readUserFile(page, Records), 'chicken.farthest')));
    }
  }
  await round(a, b, 2, 0);
  await settled(b);
  for (const page of [a, b]) {
    await toFront(page);
    await page.click('#again');
    await waitFor(page, 'the title screen');
  }
  await round(a, b, 0, 4);
  await settled(b);
  const store = await readStore(browser);
  const records = (store[Records] || {}).text;
  const replays = replaysIn(store);
  const farthestReplay = Replays + '/' + valueOf(records, 'chicken.farthest_replay');
  const longest = replays.slice().sort((x, y) => commandsOf(store[y].text) - commandsOf(store[x].text))[0];
  if (valueOf(records, 'chicken.games') !== '4' || !/^# the player's note$/m.test(records) ||
      valueOf(records, 'later.version.key') !== '7')
    fail(what + ': the records lost a game or a line:\n' + records);
  if (Number(valueOf(records, 'chicken.farthest')) !== Math.max(...homeFarthest) || replays.length !== 4 ||
      farthestReplay !== longest)
    fail(what + ': the records do not keep the farthest run (' + homeFarthest.join(', ') + ' in the tabs) and its replay ' +
         '(the longest of ' + replays.map(r => r.slice(Replays.length + 1) + ': ' + commandsOf(store[r].text)).join(', ') + '):\n' + records);
  // Nothing else of the player's is kept (a file written aside and renamed into place leaves none).
  const others = Object.keys(store).filter(k => k !== Records && k !== Settings && !replays.includes(k));
  if (others.length) fail(what + ': the store keeps files of the game\'s other than its settings, records and replays: ' + others.join(' '));
  for (const page of [a, b]) await page.close();
  console.log(`ok: ${what}, each counting two games before hearing of the other's, keep all four in the records, ` +
              `the farthest (${valueOf(records, 'chicken.farthest')}, in ${farthestReplay.slice(Replays.length + 1)}) and the player's lines`);
}

// Entries the game did not write: a folder named like a replay, a time that is no date, contents that
// are not bytes, a key that is not a path, a path outside the player's folders. The game starts,
// saves as ever, and leaves every one of them as it was.
async function handWritten(browser) {
  await writeStore(browser, () => [
    ['/home/web_user/.local/state/barnstorm/replays/000001_2026-01-01_00-00-00-cow-quit.replay',
     { timestamp: new Date(), mode: 16877 }],
    ['/home/web_user/.local/state/barnstorm/replays/000002_2026-01-01_00-00-01-cow-died.replay',
     { timestamp: 'yesterday', mode: 33188, contents: new TextEncoder().encode('barnstorm-replay 2\n') }],
    ['/home/web_user/.config/barnstorm/notes.txt', { timestamp: new Date(), mode: 33188, contents: 'not bytes' }],
    [42, { timestamp: new Date(), mode: 33188, contents: new Uint8Array(3) }],
    ['/etc/barnstorm.conf', { timestamp: new Date(), mode: 33188, contents: new Uint8Array(3) }],
    ['/home/web_user/.local/state/barnstorm/mine.txt',
     { timestamp: new Date(0), mode: 33188, contents: new TextEncoder().encode('a file of the player\'s') }],
  ]);
  const before = await readStore(browser);
  const page = await openPage(browser, 'en-US');
  await toTitle(page);
  const told = page.lines.filter(l => /^barnstorm: the stored entry .* is not a file the game wrote/.test(l));
  if (told.length !== 5) fail('the entries the game did not write are not each told of once:\n' + page.lines.join('\n'));
  if (await readUserFile(page, Home + '/.local/state/barnstorm/mine.txt') !== 'a file of the player\'s')
    fail('a well-formed file of the store did not reach HOME');
  await press(page, 'KeyM');
  await settled(page);
  await playAndQuit(page);
  await settled(page);
  await page.close();
  const after = await readStore(browser);
  for (const key of Object.keys(before))
    if (JSON.stringify(before[key]) !== JSON.stringify(after[key]))
      fail('the stored entry ' + key + ' was changed: ' + JSON.stringify(before[key]) + ' -> ' + JSON.stringify(after[key]));
  const replays = replaysIn(after).filter(k => !(k in before));
  if (!/^mute=1$/m.test((after[Settings] || {}).text) || replays.length !== 1 || !/\/000003_.*-quit\.replay$/.test(replays[0]))
    fail('with entries the game did not write, saving fails: ' + JSON.stringify(Object.keys(after)));
  console.log('ok: five entries the game did not write are told of and left alone; the game starts and saves (' +
              replays[0].slice(Replays.length + 1) + ')');
}

// A store with no room: the page says so in a player's words; once there is room, the next save goes
// through and the words go.
async function quota(browser) {
  const page = await openPage(browser, 'en-US');
  const cdp = await page.target().createCDPSession();
  const origin = new URL(base).origin;
  await toTitle(page);
  await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
  await press(page, 'KeyM');
  await waitUntil(page, 'the page to say the games are not saved', () => {
    const notice = document.getElementById('notice');
    return !notice.hidden && /^Your games are not being saved: the browser's storage for this site is full/.test(notice.textContent);
  }, 20);
  const words = await page.evaluate(() => document.getElementById('notice').textContent);
  await page.screenshot({ path: work + '/storage-full.png' });
  await cdp.send('Storage.overrideQuotaForOrigin', { origin });
  await press(page, 'KeyM');
  await waitUntil(page, 'the words to go once the save goes through', () => document.getElementById('notice').hidden, 20);
  await page.close();
  const store = await readStore(browser);
  if (!/^mute=0$/m.test((store[Settings] || {}).text)) fail('the save after the store had room again is not stored');
  console.log('ok: a full store is said on the page ("' + words + '"); the next save, with room, goes through');

  // No store at all (a browser that keeps nothing for the page): said at once, and the game plays.
  const refused = await openPage(browser, 'en-US');
  await refused.evaluateOnNewDocument(() => { delete window.indexedDB; });
  await toTitle(refused);
  const told = await refused.evaluate(() => document.getElementById('notice').textContent);
  if (!/^Your games are not being saved: this browser does not let the page keep files/.test(told))
    fail('a browser without storage is not said: ' + told);
  await refused.close();
  console.log('ok: a browser that keeps nothing is said on the page, and the game plays');
}

// A game under way, left without Escape: reloaded, closed, hidden. Each time the store holds it as a
// quit where it stood; hidden and come back to, the game plays on and its whole replay takes the
// kept one's place.
async function leftMidRun(browser) {
  let page = await openPage(browser, 'en-US');
  await toTitle(page);
  await toRun(page);
  await new Promise(r => setTimeout(r, 1000));
  await page.reload();
  await waitFor(page, 'the title screen');
  let store = await readStore(browser);
  let replays = replaysIn(store);
  if (replays.length !== 1 || !/-chicken-quit\.replay$/.test(replays[0]) || !(commandsOf(store[replays[0]].text) > 30))
    fail('a reload mid-run lost the game: ' + replays.join(' ') + ' ' + (replays[0] && store[replays[0]].text.slice(-40)));
  const home = await page.evaluate(d => FS.readdir(d).filter(n => n.endsWith('.replay')), Replays);
  if (home.join() !== replays[0].slice(Replays.length + 1)) fail('the reloaded page does not have the kept game: ' + home.join(' '));
  console.log(`ok: a reload mid-run keeps the game as a quit (${commandsOf(store[replays[0]].text)} commands)`);
  await toFront(page);

  await toRun(page);
  await new Promise(r => setTimeout(r, 1000));
  await page.close();
  // The next time the game is opened, the game of the tab closed is there.
  page = await openPage(browser, 'en-US');
  await toTitle(page);
  store = await readStore(browser);
  replays = replaysIn(store);
  if (replays.length !== 2 || !(commandsOf(store[replays[1]].text) > 30))
    fail('a tab closed mid-run lost the game: ' + replays.join(' '));
  console.log(`ok: a tab closed mid-run keeps the game as a quit (${commandsOf(store[replays[1]].text)} commands)`);
  await toFront(page);

  await toRun(page);
  await new Promise(r => setTimeout(r, 1000));
  const hide = hidden => page.evaluate(hidden => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => hidden ? 'hidden' : 'visible' });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await hide(true);
  await settled(page);
  store = await readStore(browser);
  replays = replaysIn(store);
  await toFront(page);
  const kept = replays[2], keptCommands = commandsOf(store[kept] && store[kept].text);
  if (replays.length !== 3 || !(keptCommands > 30)) fail('a hidden tab\'s game is not kept: ' + replays.map(r => r.slice(-40) + ' ' + JSON.stringify(store[r].text.slice(-25))).join(' ') + ' ' + keptCommands + '\n' + page.lines.filter(l => /kept/.test(l)).join('\n'));
  await hide(false);
  await new Promise(r => setTimeout(r, 1000));
  await press(page, 'Escape');
  await waitUntil(page, 'the game to end after Escape', () => window.barnstormExit !== undefined);
  await settled(page);
  await page.close();
  store = await readStore(browser);
  replays = replaysIn(store);
  if (replays.length !== 3 || replays[2] !== kept || !(commandsOf(store[kept].text) > keptCommands + 30))
    fail('the whole game of a tab hidden and come back to did not take the kept one\'s place: ' + replays.join(' ') +
         ' ' + (store[kept] && store[kept].text.slice(-30)));
  console.log(`ok: a hidden tab's game is kept, and its whole game replaces it once played on (${commandsOf(store[kept].text)} commands)`);
}

async function main() {
  // Each case in a browser of its own: a store of its own.
  const cases = { tabs: b => tabsAtOnce(b, false), 'deaf-tabs': b => tabsAtOnce(b, true),
                  records: b => recordsAtOnce(b, false), 'deaf-records': b => recordsAtOnce(b, true), 'hand-written': handWritten,
                  full: quota, left: leftMidRun };
  for (const name of only.length ? only : Object.keys(cases)) {
    const run = cases[name];
    const browser = await launch(work);
    try {
      await run(browser);
    } catch (error) {
      await report(error);
    } finally {
      await browser.close();
    }
  }
}

main().catch(report);
