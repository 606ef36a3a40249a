// The browser's side of the kit that lives in JavaScript, run before the game starts (emcc
// --pre-js): the player's folders kept in IndexedDB, written back after every change; Log.txt copied
// line by line to the console; the browser's language as the locale the kit reads.
//
// The kit finds the player's folders as on Linux, by the XDG rules under HOME (settings in
// ~/.config/barnstorm, replays in ~/.local/state/barnstorm): here HOME itself is an IndexedDB folder.

var BarnstormHome = '/home/web_user'; // emscripten's HOME
var BarnstormLog = '/Log.txt';        // in the working directory, as on the desktop

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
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

  FS.mount(IDBFS, {}, BarnstormHome);
  addRunDependency('barnstorm-home');
  FS.syncfs(true, function (error) {
    if (error) console.warn('barnstorm: the saved settings and replays could not be read:', error);
    removeRunDependency('barnstorm-home');
  });

  // Writes reach IndexedDB only when synced: once a file under HOME is closed after writing,
  // renamed (settings and replays are written aside and renamed into place) or removed (old
  // replays), a sync follows as soon as the game hands the thread back.
  var syncing = false, again = false;
  function sync() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (error) {
      if (error) console.warn('barnstorm: the settings and replays could not be saved:', error);
      else if (Module['onUserFilesSaved']) Module['onUserFilesSaved']();
      syncing = false;
      if (again) { again = false; sync(); }
    });
  }
  var pending = false;
  function changed(path) {
    if (typeof path !== 'string' || path.indexOf(BarnstormHome + '/') !== 0 || pending) return;
    pending = true;
    setTimeout(function () { pending = false; sync(); }, 0);
  }
  var close = FS.close, rename = FS.rename, unlink = FS.unlink, write = FS.write;
  FS.close = function (stream) {
    var path = stream.path, written = (stream.flags & 3) !== 0; // O_WRONLY or O_RDWR
    var result = close.apply(this, arguments);
    if (written) changed(path);
    return result;
  };
  FS.rename = function (from, to) {
    var result = rename.apply(this, arguments);
    changed(to);
    return result;
  };
  FS.unlink = function (path) {
    var result = unlink.apply(this, arguments);
    changed(path);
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
