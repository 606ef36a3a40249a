// The browser's side of the kit that lives in JavaScript, run before the game starts (emcc
// --pre-js): the player's folders kept in IndexedDB, Log.txt copied line by line to the console,
// the browser's language as the locale the kit reads, and the game under way kept when the page is
// hidden or closed.
//
// The kit finds the player's folders as on Linux, by the XDG rules under HOME (settings in
// ~/.config/barnstorm, replays in ~/.local/state/barnstorm). HOME lives in memory, and IndexedDB is
// the store behind it, written file by file: each file the game writes, renames or removes goes to
// the store by itself once the game hands the thread back. The store is shared by every tab of the
// page, so nothing is ever written back whole: a file another tab changed meanwhile is merged with
// this tab's change (settings by their keys, as the desktop's settings writer merges a file another
// copy of the game saved; replays by name, a name taken twice getting the next number; the records
// by what each key means, as the desktop's records are counted under their lock: a count gets this
// tab's games added, a best keeps the better), and every change reaches the other tabs' HOME at once.
// An entry of the store that is not a file the game wrote is left alone, and said so in the console.
// A write that fails is told to the page in a sentence for the player (Module.onStorageProblem).
//
// The store is the one emscripten's IDBFS kept (a database named after HOME, records of {timestamp,
// mode, contents} under each file's path), so the saves of earlier versions of the page carry over.

var BarnstormHome = '/home/web_user'; // emscripten's HOME
var BarnstormLog = '/Log.txt';        // in the working directory, as on the desktop

var BarnstormStore = (function () {
  var DatabaseName = BarnstormHome, DatabaseVersion = 21, StoreName = 'FILE_DATA';
  var FileMode = 33188; // a regular file, rw-r--r--
  // Far larger than any file of the game's (a replay of an hour is some 900 kB): an entry larger than
  // this is not one of them, and is not read into memory.
  var MaxFileBytes = 32 * 1024 * 1024;
  var SettingsFile = '/settings.conf', RecordsFile = '/records.conf', ReplaySuffix = '.replay';

  var db = null;       // the open store; null when the browser keeps nothing for the page
  // path: {bytes (null: absent), stamp}: the file as the store held it when this tab last read or
  // wrote it (stamp), and the bytes this tab's HOME holds it from (the game's changes since are made
  // on these bytes, and are what the next write adds to what is stored then).
  var known = {};
  var changed = {};    // paths the game wrote, renamed or removed since the last write to the store
  var scheduled = false;
  var applying = false; // HOME written from the store, not by the game
  var channel = null;   // to the page's other tabs
  var problem = null;   // what the player was last told, null while writes go through
  var unsure = {};      // path: {bytes, stamp, base} written in a transaction not yet done
  var waiting = false;  // a write asked for while one was under way: it follows that one
  // path: the path the store gave this tab's replay there, where another tab's replay had its number
  // (HOME holds that one under the name now): the game's own removal of it is of the moved one.
  var moves = {};

  function tell(why) {
    if (why === problem) return;
    problem = why;
    if (Module['onStorageProblem']) Module['onStorageProblem'](why);
  }

  // What went wrong, in words a player understands (the browser's own, for an unforeseen error).
  function describe(error) {
    var name = error && error.name;
    if (name === 'QuotaExceededError') return "the browser's storage for this site is full";
    if (name === 'SecurityError' || name === 'InvalidStateError' || name === 'NotAllowedError')
      return 'this browser does not let the page keep files (private browsing, or storage refused for this site)';
    return 'the browser could not store them (' + (error && (error.message || name) || 'no reason given') + ')';
  }

  function same(a, b) {
    if (a === b) return true;
    if (!a || !b || a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  function inHome(path) {
    return typeof path === 'string' && path.indexOf(BarnstormHome + '/') === 0;
  }

  function aPathInHome(key) {
    return inHome(key) && !/\/\/|\/$|\0|(^|\/)\.\.?(\/|$)/.test(key.slice(BarnstormHome.length));
  }

  // Why an entry of the store is not a file the game wrote, or null when it is one.
  function notAFile(key, value) {
    if (typeof key !== 'string') return 'its name is not a path';
    if (!aPathInHome(key)) return "it is not a path in the player's folders";
    if (!value || typeof value !== 'object' || typeof value.mode !== 'number') return 'it is not a file';
    if (!FS.isFile(value.mode)) return FS.isDir(value.mode) ? 'it is a folder' : 'it is not a file';
    if (!(value.contents instanceof Uint8Array)) return 'its contents are not bytes';
    if (value.contents.length > MaxFileBytes) return 'it is larger than ' + MaxFileBytes + ' bytes';
    if (!(value.timestamp instanceof Date) || !isFinite(value.timestamp.getTime())) return 'its time is not a date';
    return null;
  }

  function skip(key, why) {
    console.warn('barnstorm: the stored entry ' + JSON.stringify(String(key)) + ' is not a file the game wrote (' +
                 why + '); left alone');
  }

  // The file at path in HOME now: its bytes, or null when there is none.
  function local(path) {
    try {
      var node = FS.lookupPath(path).node;
      if (!FS.isFile(node.mode)) return null;
      return FS.readFile(path);
    } catch (e) {
      return null;
    }
  }

  function open(path) {
    return FS.streams.some(function (stream) { return stream && stream.path === path; });
  }

  // Puts a file from the store into HOME (bytes null: removes it). False when HOME cannot take it (a
  // folder where the file would go, a file where its folder would).
  function put(path, bytes, stamp) {
    applying = true;
    try {
      if (bytes === null) {
        if (local(path) !== null) FS.unlink(path);
      } else {
        FS.mkdirTree(PATH.dirname(path));
        FS.writeFile(path, bytes);
        FS.utime(path, stamp, stamp);
      }
      return true;
    } catch (e) {
      return false;
    } finally {
      applying = false;
    }
  }

  function isSettings(path) {
    return path.slice(-SettingsFile.length) === SettingsFile;
  }
  function isRecords(path) {
    return path.slice(-RecordsFile.length) === RecordsFile;
  }
  function isReplay(path) {
    return path.slice(-ReplaySuffix.length) === ReplaySuffix;
  }

  // ---- Settings merged by their keys --------------------------------------------------------------
  // The file's bytes as a string of one character a byte, so that whatever the player wrote comes
  // back byte for byte.
  function text(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return s;
  }
  function bytesOf(s) {
    var bytes = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    return bytes;
  }
  // The key and value of a key=value line as the kit reads one, or null for anything else.
  function keyOfLine(line) {
    var content = line.replace(/^[ \t\r]+|[ \t\r]+$/g, '');
    if (line.length > 1024 || content === '' || content[0] === '#') return null;
    var equals = content.indexOf('=');
    if (equals < 0) return null;
    var key = content.slice(0, equals).replace(/^[ \t\r]+|[ \t\r]+$/g, '');
    var value = content.slice(equals + 1).replace(/^[ \t\r]+|[ \t\r]+$/g, '');
    if (key === '' || key[0] === '#' || /[\x00-\x1f\x7f]/.test(key + value)) return null;
    return { key: key, value: value };
  }
  function settingsOf(s) {
    var values = {};
    s.split('\n').forEach(function (line) {
      var entry = keyOfLine(line);
      if (entry) values[entry.key] = entry.value; // the last line for a key wins
    });
    return values;
  }
  // A key=value line rewritten with its value, the carriage return it ended in kept.
  function lineSetTo(line, key, value) {
    return key + '=' + value + (/\r$/.test(line) ? '\r' : '');
  }
  // The line that wins for key (the last for it) set to value; where there is none and add says
  // so, a line added at the end.
  function setKey(lines, key, value, add) {
    var last = -1;
    lines.forEach(function (line, i) { var entry = keyOfLine(line); if (entry && entry.key === key) last = i; });
    if (last >= 0) {
      lines[last] = lineSetTo(lines[last], key, value);
    } else if (add) {
      if (lines[lines.length - 1] !== '') lines.push('');
      lines.splice(lines.length - 1, 0, key + '=' + value);
    }
  }
  // The file another tab stored, with the keys this tab changed since it knew the file set as this
  // tab set them.
  function mergeSettings(base, ours, theirs) {
    var before = settingsOf(base ? text(base) : ''), after = settingsOf(text(ours));
    var lines = text(theirs).split('\n');
    Object.keys(after).forEach(function (key) {
      if (before[key] !== after[key]) setKey(lines, key, after[key], true);
    });
    return bytesOf(lines.join('\n'));
  }

  // ---- Records merged by what each key means ----------------------------------------------------
  // The records file's keys as the game reads them (main/records.cpp): per animal, three counts, and
  // bests, each a number or a number with the replay it was played in. A record still at nothing is
  // 0 (or no replay); a line the game does not understand counts for nothing and is kept as it is.
  var RecordsHeader = '# barnstorm records, written by the game after every game\n';
  var Animals = ['cow', 'chicken'];
  var Counts = ['games', 'goals', 'wins'];
  var RecordTexts = { best_win_replay: true, farthest_replay: true };
  var RecordFields = Counts.concat(['best_goal_frames', 'best_win_frames', 'longest_chase_frames', 'farthest',
                                    'best_win_replay', 'farthest_replay']);
  var LargestRecord = 2147483647;
  // A whole number as the kit reads one (decimal, or hexadecimal after 0x; no sign), null for none.
  function recordNumber(value) {
    var n = /^0[xX][0-9a-fA-F]+$/.test(value) ? parseInt(value.slice(2), 16)
          : /^[0-9]+$/.test(value) ? parseInt(value, 10) : NaN;
    return n >= 0 && n <= LargestRecord ? n : null;
  }
  // A replay's name as the records may hold one: a plain file name of the replay folder.
  function replayName(value) {
    return value !== '' && value !== '.' && value !== '..' && value.length <= 255 && !/[\x00-\x1f\x7f\/\\:]/.test(value)
      ? value : null;
  }
  // key: value for each key of ours the text holds, as the game reads it: the last line of a key that
  // is understood decides.
  function recordsOf(s) {
    var values = {};
    Animals.forEach(function (animal) {
      RecordFields.forEach(function (field) { values[animal + '.' + field] = RecordTexts[field] ? '' : 0; });
    });
    s.split('\n').forEach(function (line) {
      var entry = keyOfLine(line);
      if (!entry || !(entry.key in values)) return;
      var field = entry.key.slice(entry.key.indexOf('.') + 1);
      var value = RecordTexts[field] ? replayName(entry.value) : recordNumber(entry.value);
      if (value !== null) values[entry.key] = value;
    });
    return values;
  }
  // Fewer frames is better; 0 is no record yet.
  function fewer(frames, than) {
    return frames > 0 && (than === 0 || frames < than);
  }
  // The records another tab stored, with what this tab added since it knew the file: its games added
  // to each count, each best it changed kept where it is better than the stored one (a best with its
  // replay as one), everything else as stored. The text is the stored one with the lines of the
  // values that changed rewritten (the last line of the key), or added at its end.
  function mergeRecords(base, ours, theirs) {
    var before = recordsOf(base ? text(base) : ''), after = recordsOf(text(ours));
    var storedText = theirs ? text(theirs) : '';
    var stored = recordsOf(storedText), merged = Object.assign({}, stored);
    function changedHere(keys) {
      return keys.some(function (key) { return after[key] !== before[key]; });
    }
    function take(keys) {
      keys.forEach(function (key) { merged[key] = after[key]; });
    }
    Animals.forEach(function (animal) {
      var key = function (field) { return animal + '.' + field; };
      Counts.forEach(function (field) {
        var added = Math.max(0, after[key(field)] - before[key(field)]);
        merged[key(field)] = Math.min(LargestRecord, stored[key(field)] + added);
      });
      var goal = [key('best_goal_frames')], chase = [key('longest_chase_frames')];
      var win = [key('best_win_frames'), key('best_win_replay')], far = [key('farthest'), key('farthest_replay')];
      if (changedHere(goal) && fewer(after[goal[0]], stored[goal[0]])) take(goal);
      if (changedHere(chase) && after[chase[0]] > stored[chase[0]]) take(chase);
      if (changedHere(win) && fewer(after[win[0]], stored[win[0]])) take(win);
      // As the game keeps a farthest run: a run as far as the stored one gives it the replay it lacks.
      var farther = after[far[0]] > stored[far[0]] || (after[far[0]] === stored[far[0]] && stored[far[1]] === '');
      if (changedHere(far) && farther) take(far);
    });
    var lines = storedText === '' ? RecordsHeader.split('\n') : storedText.split('\n');
    Object.keys(merged).forEach(function (key) {
      if (merged[key] === stored[key]) return;
      var value = String(merged[key]);
      setKey(lines, key, value, value !== '0' && value !== ''); // a record at nothing needs no line
    });
    return bytesOf(lines.join('\n'));
  }
  // The records with the replays they name under the names the store gave them (renamed: old name:
  // new), where another tab's replay had this one's number.
  function replaysRenamed(bytes, renamed) {
    if (bytes === null || Object.keys(renamed).length === 0) return bytes;
    return bytesOf(text(bytes).split('\n').map(function (line) {
      var entry = keyOfLine(line);
      if (!entry || !/\.(best_win|farthest)_replay$/.test(entry.key) || !renamed.hasOwnProperty(entry.value))
        return line;
      return lineSetTo(line, entry.key, renamed[entry.value]);
    }).join('\n'));
  }

  // ---- Replays by name ----------------------------------------------------------------------------
  var SequenceDigits = 6;
  function sequenceOf(name) {
    var match = /^([0-9]{6})_/.exec(name);
    return match ? parseInt(match[1], 10) : 0;
  }
  // The replay's path with the next number free both in the store and in HOME.
  function renumbered(path, storedKeys) {
    var folder = PATH.dirname(path), name = PATH.basename(path);
    var highest = 0;
    var names = storedKeys.filter(function (key) { return typeof key === 'string' && PATH.dirname(key) === folder; })
                          .map(function (key) { return PATH.basename(key); });
    try { names = names.concat(FS.readdir(folder)); } catch (e) {}
    names.forEach(function (other) { highest = Math.max(highest, sequenceOf(other)); });
    var number = String(highest + 1);
    while (number.length < SequenceDigits) number = '0' + number;
    return folder + '/' + number + name.replace(/^[0-9]{6}_/, '_');
  }

  // ---- Writing ------------------------------------------------------------------------------------
  // A stamp later than any the path had: the order of the writes, whatever the tabs' clocks say.
  function nextStamp(path, stored) {
    var after = Math.max(known[path] ? known[path].stamp : 0, stored && stored.timestamp instanceof Date ? stored.timestamp.getTime() : 0);
    return Math.max(Date.now(), after + 1);
  }

  // One transaction for every path changed: each is read from the store and written back as this
  // tab changed it, merged with what another tab stored meanwhile. One at a time, so that each is
  // made on what the one before left: a change asked for meanwhile waits for it. True when one was
  // started.
  var sending = {}; // the paths of the transaction under way: what another tab tells of them waits
  function write() {
    scheduled = false;
    if (!db) return false;
    if (writing > 0) {
      waiting = true;
      return false;
    }
    // The records last: they name the replays written with them, which may take other names.
    var paths = Object.keys(changed).sort(function (a, b) { return isRecords(a) - isRecords(b); });
    if (paths.length === 0) return false;
    changed = {};
    var transaction;
    try {
      transaction = db.transaction(StoreName, 'readwrite');
    } catch (e) {
      paths.forEach(function (path) { changed[path] = true; });
      tell(describe(e));
      return false;
    }
    ++writing;
    var store = transaction.objectStore(StoreName);
    // path: {bytes, stamp, here} for HOME and the other tabs once the transaction is done; here is
    // what HOME held when it was written (a change the game made since is the next write's).
    var written = {}, told = {}, renamed = {}, movedTo = {};
    var keysRequest = store.getAllKeys();
    function record(path, bytes, stamp, base, here) {
      written[path] = unsure[path] = { bytes: bytes, stamp: stamp, base: base, here: here };
      told[path] = sending[path] = true;
      if (bytes === null) store.delete(path);
      else store.put({ timestamp: new Date(stamp), mode: FileMode, contents: bytes }, path);
    }
    // Each file as the game left it in HOME, and the bytes it was made from, taken together now.
    var ours = {}, bases = {}, removing = {};
    paths.forEach(function (path) {
      sending[path] = true;
      ours[path] = local(path);
      bases[path] = known[path] ? known[path].bytes : null;
      if (ours[path] === null) removing[path] = true;
    });
    // A new replay whose number another tab's replay has (one this tab did not hear of): the number
    // of each replay says the order they were played in, so this one takes the next.
    function numberTaken(path, mine, stored) {
      if (!isReplay(path) || mine === null || stored !== undefined || !sequenceOf(PATH.basename(path))) return false;
      var folder = PATH.dirname(path), number = sequenceOf(PATH.basename(path));
      return (keysRequest.result || []).some(function (key) {
        return typeof key === 'string' && key !== path && !removing[key] && PATH.dirname(key) === folder &&
               isReplay(key) && sequenceOf(PATH.basename(key)) === number;
      });
    }
    paths.forEach(function (path) {
      var here = ours[path], base = bases[path];
      var request = store.get(path);
      request.onsuccess = function () {
        var mine = isRecords(path) ? replaysRenamed(here, renamed) : here;
        var stored = request.result;
        var foreign = stored !== undefined && notAFile(path, stored) !== null;
        var theirs = stored === undefined || foreign ? null : stored.contents;
        var storedStamp = stored && !foreign ? stored.timestamp.getTime() : 0;
        var stamp = nextStamp(path, foreign ? null : stored);
        // Nothing stored since this tab knew the file, or what another tab stored is this one: the
        // same records from another tab are another tab's games, though.
        var unchanged = same(theirs, base) || (!isRecords(path) && same(theirs, mine));
        if (!foreign && !numberTaken(path, mine, stored) && unchanged) {
          if (!same(theirs, mine)) record(path, mine, stamp, theirs, here);
          else written[path] = { bytes: mine, stamp: storedStamp, here: here };
        } else if (mine === null) {
          // Removed here, while another tab wrote it anew (or it is not ours): it stays.
          if (!foreign) written[path] = { bytes: theirs, stamp: storedStamp, here: null };
        } else if (isReplay(path)) {
          // Two tabs gave their replays the same number: this tab's takes the next.
          var moved = renumbered(path, keysRequest.result || []);
          record(moved, mine, stamp, null, local(moved));
          renamed[PATH.basename(path)] = PATH.basename(moved);
          movedTo[path] = moved;
          // Here the name holds the other tab's replay, or nothing when that is not one of the game's;
          // what the journal holds of this tab's under the name is the moved one.
          written[path] = stored && !foreign
            ? { bytes: theirs, stamp: storedStamp, here: here, kept: stamp }
            : { bytes: null, stamp: known[path] ? known[path].stamp : 0, here: here, kept: stamp };
        } else if (isSettings(path) && !foreign) {
          record(path, mergeSettings(base, mine, theirs), stamp, theirs, here);
        } else if (isRecords(path) && !foreign) {
          record(path, mergeRecords(base, mine, theirs), stamp, theirs, here);
        } else {
          if (foreign) skip(path, notAFile(path, stored) + '; replaced by the game');
          record(path, mine, stamp, theirs, here);
        }
      };
    });
    transaction.oncomplete = function () {
      sending = {};
      Object.keys(written).forEach(function (path) {
        var file = written[path];
        if (unsure[path] === file) delete unsure[path];
        forget(path, Math.max(file.stamp, file.kept || 0));
        if (same(local(path), file.here)) {
          if (!same(local(path), file.bytes)) put(path, file.bytes, file.stamp);
          known[path] = { bytes: file.bytes, stamp: file.stamp };
          if (movedTo[path]) moves[path] = movedTo[path];
        } else {
          // The game changed it again meanwhile: HOME keeps the game's change, made on what HOME
          // held when this was written, and the write that follows adds it to what is stored.
          known[path] = { bytes: file.here, stamp: file.stamp };
        }
        if (channel && told[path]) channel.postMessage({ path: path, bytes: file.bytes, stamp: file.stamp });
      });
      tell(null);
      if (Module['onUserFilesSaved']) Module['onUserFilesSaved']();
      writeDone();
    };
    transaction.onabort = function () {
      sending = {};
      Object.keys(written).forEach(function (path) {
        if (unsure[path] === written[path]) delete unsure[path];
      });
      paths.forEach(function (path) { changed[path] = true; }); // tried again at the next change
      console.warn('barnstorm: the settings and replays could not be saved:', transaction.error);
      tell(describe(transaction.error));
      writeDone();
    };
    return true;
  }

  // ---- The journal of a page that goes -----------------------------------------------------------
  // A page being unloaded (reloaded, closed) is gone before its last transaction is done, and the
  // browser drops it: what that transaction writes is also put, at once, in the page's
  // localStorage, which the browser keeps whatever follows (its writes are done before it returns). The next start of the page takes it into
  // the store as a change of its own, merged as any other.
  var JournalPrefix = 'barnstorm-journal:' + DatabaseName + ':';
  function journal() {
    var files = {};
    Object.keys(unsure).forEach(function (path) { files[path] = unsure[path]; });
    Object.keys(changed).forEach(function (path) {
      files[path] = { bytes: local(path), stamp: nextStamp(path, null), base: known[path] ? known[path].bytes : null };
    });
    // Each with the bytes it was made from, so that the next start merges it as this page would have.
    Object.keys(files).forEach(function (path) {
      var file = files[path];
      try {
        localStorage.setItem(JournalPrefix + path, JSON.stringify({
          stamp: file.stamp, bytes: file.bytes && btoa(text(file.bytes)), base: file.base && btoa(text(file.base)),
        }));
      } catch (e) {
        console.warn('barnstorm: ' + path + ' may not outlast the page:', e);
      }
    });
  }
  function forget(path, stamp) {
    try {
      var entry = JSON.parse(localStorage.getItem(JournalPrefix + path));
      if (entry && entry.stamp <= stamp) localStorage.removeItem(JournalPrefix + path);
    } catch (e) {}
  }
  // After the store is read: what an earlier page left in the journal and the store does not hold.
  function takeJournal() {
    var keys = [];
    try {
      for (var i = 0; i < localStorage.length; i++)
        if (localStorage.key(i).indexOf(JournalPrefix) === 0) keys.push(localStorage.key(i));
    } catch (e) {
      return;
    }
    keys.forEach(function (key) {
      var path = key.slice(JournalPrefix.length), entry;
      try {
        entry = JSON.parse(localStorage.getItem(key));
      } catch (e) {}
      if (!entry || typeof entry.stamp !== 'number' || !aPathInHome(path)) {
        try { localStorage.removeItem(key); } catch (e) {}
        return;
      }
      var bytes = typeof entry.bytes === 'string' ? bytesOf(atob(entry.bytes)) : null;
      var based = 'base' in entry; // an earlier page's journal says only what the file became
      var stored = known[path];
      if (stored && stored.stamp >= entry.stamp || (!based && same(bytes, stored ? stored.bytes : null))) {
        try { localStorage.removeItem(key); } catch (e) {}
        return;
      }
      put(path, bytes, entry.stamp);
      // The change made on the file it was made from: what another tab stored since is kept with it.
      if (based) known[path] = { bytes: typeof entry.base === 'string' ? bytesOf(atob(entry.base)) : null,
                                 stamp: known[path] ? known[path].stamp : 0 };
      change(path);
    });
  }

  function change(path) {
    if (applying || !inHome(path)) return;
    changed[PATH.normalize(path)] = true;
    if (scheduled) return;
    scheduled = true;
    setTimeout(write, 0);
  }

  // Another tab stored a file: this tab's HOME has it too, unless the game is writing it just now
  // (its own write then merges the two).
  function received(message) {
    if (closing || !message || !inHome(message.path) || typeof message.stamp !== 'number') return;
    var path = message.path, bytes = message.bytes instanceof Uint8Array ? message.bytes : null;
    if (changed[path] || sending[path] || open(path) || (known[path] && known[path].stamp >= message.stamp)) return;
    if (put(path, bytes, message.stamp)) known[path] = { bytes: bytes, stamp: message.stamp };
    else console.warn('barnstorm: another tab saved ' + JSON.stringify(path) + ', which this tab cannot take');
  }

  // ---- Reading, before the game starts ------------------------------------------------------------
  function load(done) {
    var factory = typeof indexedDB === 'object' ? indexedDB : null;
    if (!factory) {
      tell(describe({ name: 'SecurityError' }));
      return done();
    }
    function opened(database) {
      db = database;
      db.onversionchange = function () { db.close(); db = null; };
      var entries = [];
      var transaction;
      try {
        transaction = db.transaction(StoreName, 'readonly');
      } catch (e) {
        tell(describe(e));
        return done();
      }
      var cursor = transaction.objectStore(StoreName).openCursor();
      cursor.onsuccess = function () {
        if (!cursor.result) return;
        entries.push([cursor.result.key, cursor.result.value]);
        cursor.result.continue();
      };
      transaction.oncomplete = function () {
        var folders = [];
        entries.forEach(function (entry) {
          var why = notAFile(entry[0], entry[1]);
          if (why === 'it is a folder') return folders.push(entry[0]); // an earlier page's
          if (why) return skip(entry[0], why);
          var stamp = entry[1].timestamp.getTime();
          if (!put(entry[0], entry[1].contents, stamp)) return skip(entry[0], 'a folder or a file stands in its way');
          known[entry[0]] = { bytes: entry[1].contents, stamp: stamp };
        });
        // An earlier page kept the folders too: one with no file in it is not one of the game's.
        folders.forEach(function (folder) {
          if (!Object.keys(known).some(function (path) { return path.indexOf(folder + '/') === 0; }))
            skip(folder, 'a folder with no file of the game in it');
        });
        takeJournal();
        done();
      };
      transaction.onabort = function () {
        tell(describe(transaction.error));
        done();
      };
    }
    function openVersion(version) {
      var request;
      try {
        request = version ? factory.open(DatabaseName, version) : factory.open(DatabaseName);
      } catch (e) {
        tell(describe(e));
        return done();
      }
      request.onupgradeneeded = function () {
        var database = request.result;
        var store = database.objectStoreNames.contains(StoreName) ? request.transaction.objectStore(StoreName)
                                                                  : database.createObjectStore(StoreName);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = function () {
        var database = request.result;
        if (database.objectStoreNames.contains(StoreName)) return opened(database);
        var next = database.version + 1;
        database.close();
        openVersion(next);
      };
      request.onerror = function (event) {
        event.preventDefault();
        // Opened at a later version than ours by someone: any version will do.
        if (version && request.error && request.error.name === 'VersionError') return openVersion(0);
        tell(describe(request.error));
        done();
      };
    }
    openVersion(DatabaseVersion);
    if (typeof BroadcastChannel === 'function') {
      channel = new BroadcastChannel('barnstorm-store:' + DatabaseName);
      channel.onmessage = function (event) { received(event.data); };
    }
  }

  // The game has ended: this copy of it hears and writes no more (the page may start another), once
  // its last writes are done and told to the other tabs.
  var writing = 0, closing = false;
  function close() {
    closing = true;
    if (writing > 0) return;
    if (channel) channel.close();
    channel = null;
    if (db) db.close();
    db = null;
  }
  function writeDone() {
    --writing;
    if (waiting) {
      waiting = false;
      if (write()) return;
    }
    if (closing) close();
  }

  return {
    load: load,
    close: close,
    change: change,
    // The file the game means by path when it removes it.
    removing: function (path) {
      var moved = applying ? undefined : moves[PATH.normalize(path)];
      if (moved === undefined) return path;
      delete moves[PATH.normalize(path)];
      return moved;
    },
    // Now, not after the game's next frame, and in the journal too: the page may be going.
    leave: function () {
      journal();
      if (scheduled) write();
    },
  };
})();

// ---- The files the page did not wait for ---------------------------------------------------------
// The stage's and the chase's music (BarnstormLateFiles, cmake/Web.cmake) are fetched, one after the
// other, once the title shows, and put where the game looks for them. A file the game asks for
// before it has come holds the game until it comes (Module.onWaitingForFile tells the page); one
// that could not be fetched is tried again when the game next asks for it, and meanwhile the game
// goes on without it, as with any missing file.
Module['barnstormLateFiles'] = (function () {
  var files = {}; // path in the game's files: {file, arrival (a promise while on the way), here}
  BarnstormLateFiles.forEach(function (file) { files['/' + file] = { file: file, arrival: null, here: false }; });
  var queue = Promise.resolve();

  function fetchLate(entry) {
    if (entry.arrival) return entry.arrival;
    entry.arrival = queue = queue.then(function () {
      return fetch(entry.file).then(function (response) {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      }).then(function (bytes) {
        FS.writeFile('/' + entry.file, new Uint8Array(bytes));
        entry.here = true;
      }).catch(function (error) {
        console.warn('barnstorm: ' + entry.file + ' could not be fetched: ' + error);
        entry.arrival = null; // tried again when next needed
      });
    });
    return entry.arrival;
  }
  function entryOf(path) {
    var entry = files[PATH.normalize(path.charAt(0) === '/' ? path : '/' + path)];
    return entry && !entry.here ? entry : null;
  }
  return {
    start: function () {
      Object.keys(files).forEach(function (path) { fetchLate(files[path]); });
      if (Module['onFirstFrame']) Module['onFirstFrame']();
    },
    onItsWay: function (path) { return entryOf(path) !== null; },
    arrival: function (path) {
      var entry = entryOf(path);
      if (!entry) return Promise.resolve();
      if (Module['onWaitingForFile']) Module['onWaitingForFile'](entry.file);
      return fetchLate(entry).then(function () {
        if (Module['onWaitingForFile']) Module['onWaitingForFile'](null);
      });
    },
  };
})();

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // The page's tools (and its tests) reach the files of the game running now as FS.
  if (typeof window === 'object') window.FS = FS;

  // The game's main returns long after the call that started it, its waits unwound and wound up
  // again by Asyncify; this emscripten then drops its exit status. Only main ever waits, so the end
  // of all waiting is main's return: the page learns the status through Module.onExit, as from
  // exit().
  Asyncify.asyncPromiseHandlers = {
    resolve: function (status) {
      try {
        exit(status);
      } catch (e) {
        if (!(e instanceof ExitStatus)) throw e;
      }
    },
    reject: function (error) { throw error; },
  };

  // The same rule as a Linux locale: the language before any region decides (ja-JP is ja_JP).
  var language = (typeof navigator === 'object' && navigator.language) || 'C';
  ENV['LANG'] = language.replace(/-/g, '_') + '.UTF-8';
  // The page scales the game's 640x480 frame to the screen (web/page.js): SDL's canvas at the
  // device's pixel ratio would have the kit scale every frame three times over on a phone first.
  ENV['SDL_VIDEO_HIGHDPI_DISABLED'] = '1';

  FS.mkdirTree(BarnstormHome);
  addRunDependency('barnstorm-home');
  BarnstormStore.load(function () { removeRunDependency('barnstorm-home'); });

  // A file under HOME goes to the store once it is closed after writing, renamed (settings and
  // replays are written aside and renamed into place) or removed (old replays).
  var close = FS.close, rename = FS.rename, unlink = FS.unlink, write = FS.write;
  FS.close = function (stream) {
    var path = stream.path, written = (stream.flags & 3) !== 0; // O_WRONLY or O_RDWR
    var result = close.apply(this, arguments);
    if (written) BarnstormStore.change(path);
    return result;
  };
  FS.rename = function (from, to) {
    // This emscripten leaves a file renamed over in its table of names: once the file that took its
    // place is removed, the old one is found again by its name, though no folder lists it.
    var replaced = null;
    try { replaced = FS.lookupPath(to).node; } catch (e) {}
    var result = rename.apply(this, arguments);
    if (replaced && replaced !== FS.lookupPath(to).node) FS.hashRemoveNode(replaced);
    BarnstormStore.change(from);
    BarnstormStore.change(to);
    return result;
  };
  FS.unlink = function (path) {
    path = BarnstormStore.removing(path);
    var result = unlink.call(this, path);
    BarnstormStore.change(path);
    return result;
  };
  // The kit writes Log.txt a whole line at a time.
  var logText = '';
  FS.write = function (stream, buffer, offset, length) {
    var result = write.apply(this, arguments);
    if (stream.path === BarnstormLog) {
      logText += UTF8ArrayToString(buffer.subarray(offset, offset + length), 0);
      var end;
      while ((end = logText.indexOf('\n')) >= 0) {
        console.log('Log.txt: ' + logText.slice(0, end));
        logText = logText.slice(end + 1);
      }
    }
    return result;
  };

  // A tab hidden may be dropped by the browser, and one closed or reloaded gives the game no frame to
  // end in: the game under way is kept now, as a quit where it stands (it plays on if the tab comes
  // back, and its whole replay then takes that one's place), and goes to the store at once.
  function leaving() {
    if (runtimeInitialized && !runtimeExited && !ABORT && Module['_BarnstormLeaving']) {
      try {
        Module['_BarnstormLeaving']();
      } catch (e) {
        console.error('barnstorm: the game under way could not be kept:', e);
      }
    }
    BarnstormStore.leave();
  }
  function hidden() {
    if (document.visibilityState === 'hidden') leaving();
  }
  document.addEventListener('visibilitychange', hidden);
  window.addEventListener('pagehide', leaving);
  addOnExit(function () {
    document.removeEventListener('visibilitychange', hidden);
    window.removeEventListener('pagehide', leaving);
    BarnstormStore.leave();
    BarnstormStore.close();
  });
});

// The newest replay the game recorded, for the page to offer: {name, path, bytes}, or null.
Module['lastReplay'] = function () {
  var folder = BarnstormHome + '/.local/state/barnstorm/replays';
  var newest = null, newestTime = -1;
  var names;
  try { names = FS.readdir(folder); } catch (e) { return null; }
  names.forEach(function (name) {
    if (!/\.replay$/.test(name)) return;
    var time = FS.stat(folder + '/' + name).mtime.getTime();
    if (time > newestTime || (time === newestTime && name > newest)) { newest = name; newestTime = time; }
  });
  return newest && { name: newest, path: folder + '/' + newest, bytes: FS.readFile(folder + '/' + newest) };
};
