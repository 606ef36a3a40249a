// The page around the game (index.html): the picture as large as the page allows, its pixels kept
// sharp; touch controls on a phone or a tablet; the loading, a game that stopped and "Play again";
// mute and full-screen buttons; the last replay to download; the game kept for offline play by a
// service worker (sw.js). The game itself is index.js (emscripten, MODULARIZE: Barnstorm(module)
// makes a game afresh, as a process).
(function () {
  'use strict';

  var Width = 640, Height = 480; // the game's picture
  var canvas = document.getElementById('canvas'); // the game's (SDL's)
  var screen = document.getElementById('screen'); // the picture the player sees: #canvas or #sharp
  var sharp = document.getElementById('sharp');
  var bar = document.getElementById('bar');
  var statusText = document.getElementById('status');
  var help = document.getElementById('help');
  var loading = document.getElementById('loading');
  var progress = document.getElementById('progress');
  var step = document.getElementById('step');
  var stopped = document.getElementById('stopped');
  var why = document.getElementById('why');
  var again = document.getElementById('again');
  var touch = document.getElementById('touch');
  var pad = document.getElementById('pad');
  var jump = document.getElementById('jump');
  var pause = document.getElementById('pause');
  var mute = document.getElementById('mute');
  var fullscreen = document.getElementById('fullscreen');
  var replayLink = document.getElementById('replay');
  var runLinkButton = document.getElementById('runlink');
  var notice = document.getElementById('notice');
  var build = window.BarnstormBuild || { id: 'unbuilt', sizes: {} };

  // Text from outside the page (the address, the game's messages, the browser's errors) is shown as
  // text, its control characters as '?', and cut to a length that fits a line or two.
  function shown(text) {
    text = String(text).replace(/[\x00-\x1f\x7f-\x9f]/g, '?');
    return text.length > 300 ? text.slice(0, 300) + '…' : text;
  }

  // ---- Keys the page presses for the player ------------------------------------------------------
  // They reach the game as the keyboard's do (SDL reads the window's key events, by code).
  var Keys = {
    left: ['ArrowLeft', 37], right: ['ArrowRight', 39], up: ['ArrowUp', 38], down: ['ArrowDown', 40],
    jump: ['KeyZ', 90, 'z'], pause: ['KeyP', 80, 'p'], mute: ['KeyM', 77, 'm'],
  };
  // The game reads keys once a frame: a press shorter than two of its frames could fall between two
  // reads and never be seen, so a tap is held down at least this long.
  var ShortestPress = 60;
  var held = {}; // name: {since, letGo (a pending release)}
  function send(name, down) {
    var k = Keys[name];
    window.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup',
      { key: k[2] || k[0], code: k[0], keyCode: k[1], which: k[1], bubbles: true, cancelable: true }));
  }
  function press(name) {
    var state = held[name];
    if (state && state.letGo) { clearTimeout(state.letGo); state.letGo = null; return; }
    if (state) return;
    held[name] = { since: performance.now(), letGo: null };
    send(name, true);
  }
  function release(name) {
    var state = held[name];
    if (!state || state.letGo) return;
    var wait = Math.max(0, state.since + ShortestPress - performance.now());
    state.letGo = setTimeout(function () {
      delete held[name];
      send(name, false);
    }, wait);
  }
  function tap(name) {
    press(name);
    release(name);
  }

  // ---- Touch controls ----------------------------------------------------------------------------
  // Shown on a touch screen; they make way while a keyboard or a pad is played, and come back at the
  // next touch.
  var touchScreen = window.matchMedia && matchMedia('(pointer: coarse)').matches;
  function showTouch(on) {
    if (on) touchScreen = true;
    var hide = !on;
    if (touch.hidden === hide && document.body.classList.contains('touch') === touchScreen) return;
    touch.hidden = hide;
    document.body.classList.toggle('touch', touchScreen);
    layout();
  }
  window.addEventListener('pointerdown', function (event) { if (event.pointerType === 'touch') showTouch(true); }, true);
  window.addEventListener('keydown', function (event) { if (event.isTrusted && !touch.hidden) showTouch(false); }, true);

  // The pad: each finger on it holds the directions of where it is from the pad's middle (eight ways),
  // and may slide from one to the next; several fingers (the pad and jump) are held at once.
  var padFingers = {}; // pointerId: directions held
  var padHeld = {};
  function directionsAt(event) {
    var box = pad.getBoundingClientRect();
    var dx = event.clientX - (box.left + box.width / 2), dy = event.clientY - (box.top + box.height / 2);
    var distance = Math.sqrt(dx * dx + dy * dy);
    var wanted = {};
    if (distance < box.width * 0.12) return wanted; // the middle: nothing
    var lean = 0.38 * distance; // cos 67.5°: eight sectors of 45°
    if (dx < -lean) wanted.left = true;
    if (dx > lean) wanted.right = true;
    if (dy < -lean) wanted.up = true;
    if (dy > lean) wanted.down = true;
    return wanted;
  }
  function updatePad() {
    var wanted = {};
    Object.keys(padFingers).forEach(function (id) { Object.assign(wanted, padFingers[id]); });
    ['left', 'right', 'up', 'down'].forEach(function (name) {
      if (wanted[name] && !padHeld[name]) press(name);
      if (!wanted[name] && padHeld[name]) release(name);
      pad.querySelector('[aria-label=' + name + ']').classList.toggle('held', !!wanted[name]);
    });
    padHeld = wanted;
    pad.classList.toggle('held', Object.keys(padFingers).length > 0);
  }
  pad.addEventListener('pointerdown', function (event) {
    event.preventDefault();
    pad.setPointerCapture(event.pointerId);
    padFingers[event.pointerId] = directionsAt(event);
    updatePad();
  });
  pad.addEventListener('pointermove', function (event) {
    if (!(event.pointerId in padFingers)) return;
    padFingers[event.pointerId] = directionsAt(event);
    updatePad();
  });
  function padLetGo(event) {
    if (!(event.pointerId in padFingers)) return;
    delete padFingers[event.pointerId];
    updatePad();
  }
  pad.addEventListener('pointerup', padLetGo);
  pad.addEventListener('pointercancel', padLetGo);
  pad.addEventListener('lostpointercapture', padLetGo);

  // A button holds its key while any finger is on it.
  function holdButton(button, name) {
    var fingers = {};
    button.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      button.setPointerCapture(event.pointerId);
      if (Object.keys(fingers).length === 0) press(name);
      fingers[event.pointerId] = true;
      button.classList.add('held');
    });
    function letGo(event) {
      if (!fingers[event.pointerId]) return;
      delete fingers[event.pointerId];
      if (Object.keys(fingers).length > 0) return;
      release(name);
      button.classList.remove('held');
    }
    button.addEventListener('pointerup', letGo);
    button.addEventListener('pointercancel', letGo);
    button.addEventListener('lostpointercapture', letGo);
    // A click that comes without a pointer (a keyboard on the button, assistive technology).
    button.addEventListener('click', function (event) { if (event.detail === 0) tap(name); });
  }
  holdButton(jump, 'jump');
  holdButton(pause, 'pause');
  pad.querySelectorAll('button').forEach(function (button) {
    button.addEventListener('click', function (event) { if (event.detail === 0) tap(button.getAttribute('aria-label')); });
  });

  // ---- Pads (the Gamepad API) -------------------------------------------------------------------
  // The game reads pads itself (SDL), a pad connected after the page loaded included; the page only
  // watches for a pad being played, to make way for it.
  var padWatch = null;
  function watchPads() {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (var i = 0; i < pads.length; i++) {
      var p = pads[i];
      if (!p) continue;
      var used = p.buttons.some(function (b) { return b.pressed; }) ||
                 p.axes.some(function (a) { return Math.abs(a) > 0.5; });
      if (used && !touch.hidden) showTouch(false);
    }
    padWatch = requestAnimationFrame(watchPads);
  }
  window.addEventListener('gamepadconnected', function () { if (padWatch === null) watchPads(); });

  // ---- The picture as large as the page allows ---------------------------------------------------
  // In the screen's own pixels: a whole multiple of the game's picture when one fills nearly all the
  // room, each pixel a square block; else the largest size that fits, scaled as the kit's fit scaling
  // does on the desktop: each pixel a block of the one size or the next, only the screen pixels across
  // the border of two mixed by how much of each they cover. That is the game's frame drawn at the
  // next whole multiple, square blocks (#sharp's own pixels), which the browser then scales down
  // smoothly to the size on the page: less than half a block away, only the borders mix. (Scaled by
  // the nearest pixel alone, thin strokes would come and go: an M of the key hints reads as a K.)
  // At a whole multiple the game's own canvas is shown, scaled by its nearest pixel: the same
  // picture, with no copy of each frame and a canvas a fraction of the size for the browser to send
  // on to the screen at each frame.
  // Where the browser lets a worker draw on a canvas of the page, #sharp is drawn and sent on to the
  // screen in a worker: at 1920x1080 that is most of a frame's work (a 1920x1440 canvas), off the
  // thread the game, the page and the player's input share. Each frame goes there as a copy of the
  // game's picture (1.2 MB, moved, not copied again), in a buffer the worker sends back once drawn,
  // for a later frame: no frame's copy is made anew.
  var sharpWorker = null, sharp2d = null, spareFrames = [];
  var sharpSize = { width: sharp.width, height: sharp.height };
  function drawsInWorker() {
    if (typeof sharp.transferControlToOffscreen !== 'function' || typeof OffscreenCanvas !== 'function' ||
        typeof Worker !== 'function' || typeof Blob !== 'function' || !window.URL) return false;
    try {
      var test = new OffscreenCanvas(1, 1);
      if (!test.getContext('2d')) return false;
      var code = '(' + sharpWorkerMain.toString() + ')();';
      sharpWorker = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
      sharpWorker.onmessage = function (event) { spareFrames.push(event.data.spare); };
      var offscreen = sharp.transferControlToOffscreen();
      sharpWorker.postMessage({ canvas: offscreen }, [offscreen]);
      return true;
    } catch (error) {
      sharpWorker = null;
      return false;
    }
  }
  // The worker: the frames as they come, on a canvas of the game's size, drawn on #sharp in blocks.
  function sharpWorkerMain() {
    var big = null, big2d = null, small = new OffscreenCanvas(640, 480), small2d = small.getContext('2d');
    self.onmessage = function (event) {
      var message = event.data;
      if (message.canvas) {
        big = message.canvas;
        big2d = big.getContext('2d', { alpha: false });
      }
      if (message.width !== undefined) {
        big.width = message.width;
        big.height = message.height;
      }
      if (message.frame) {
        small2d.putImageData(new ImageData(new Uint8ClampedArray(message.frame), 640, 480), 0, 0);
        self.postMessage({ spare: message.frame }, [message.frame]);
      }
      if (big && big.width && (message.frame || message.width !== undefined)) {
        big2d.imageSmoothingEnabled = false;
        big2d.drawImage(small, 0, 0, big.width, big.height);
      }
    };
  }
  if (!drawsInWorker()) sharp2d = sharp.getContext('2d', { alpha: false });
  function pictureFitting(roomWidth, roomHeight) {
    var ratio = window.devicePixelRatio || 1;
    var scale = Math.max(Math.min(roomWidth * ratio / Width, roomHeight * ratio / Height), 0.25);
    var whole = Math.floor(scale);
    if (whole >= 1 && whole >= scale * 0.95) scale = whole;
    return { width: Math.floor(Width * scale) / ratio, height: Math.floor(Height * scale) / ratio, scale: scale,
             whole: scale === Math.floor(scale) };
  }
  function showFrame() {
    if (!sharpWorker) {
      sharp2d.imageSmoothingEnabled = false;
      sharp2d.drawImage(canvas, 0, 0, sharp.width, sharp.height);
      return;
    }
    // The game's picture in its memory (kit/os/web.cpp); none yet before its first frame.
    var shown = game && game.barnstormPicture;
    var pixels = shown && shown.image.data;
    if (!pixels || pixels.byteLength !== Width * Height * 4) return;
    var copy = spareFrames.pop() || new ArrayBuffer(pixels.byteLength);
    new Uint8Array(copy).set(pixels);
    sharpWorker.postMessage({ frame: copy }, [copy]);
  }
  function sizeScreen(picture) {
    canvas.hidden = !picture.whole;
    sharp.hidden = picture.whole;
    // A canvas not shown keeps no picture the size of the page.
    var blocks = picture.whole ? 0 : Math.ceil(picture.scale);
    if (sharpSize.width !== Width * blocks || sharpSize.height !== Height * blocks) {
      sharpSize = { width: Width * blocks, height: Height * blocks };
      if (sharpWorker) {
        sharpWorker.postMessage(sharpSize);
      } else {
        sharp.width = sharpSize.width;
        sharp.height = sharpSize.height;
      }
      if (blocks) showFrame();
    }
  }
  // Each frame the game shows on its canvas goes on #sharp at once, when that is shown.
  function frameShown() {
    if (!sharp.hidden) showFrame();
  }
  function place(element, x, y, width, height) {
    var ratio = window.devicePixelRatio || 1;
    element.style.left = Math.round(x * ratio) / ratio + 'px';
    element.style.top = Math.round(y * ratio) / ratio + 'px';
    if (width !== undefined) element.style.width = width + 'px';
    if (height !== undefined) element.style.height = height + 'px';
  }
  // The controls' room: thumbs need about this much (CSS pixels).
  var ControlsRoom = 150;
  function layout() {
    var pageWidth = document.documentElement.clientWidth, pageHeight = document.documentElement.clientHeight;
    var controls = touchScreen;
    var landscape = pageWidth * Height >= pageHeight * Width;
    bar.classList.remove('column');
    bar.style.width = '';
    var picture, x, y;
    if (controls && landscape) {
      // The picture the page's whole height, the controls and the bar in the bands either side.
      picture = pictureFitting(pageWidth, pageHeight);
      x = (pageWidth - picture.width) / 2;
      y = (pageHeight - picture.height) / 2;
      var band = x;
      bar.classList.add('column');
      place(bar, 0, 0, Math.max(band, 120));
      var size = Math.min(Math.max(band - 16, ControlsRoom * 0.8), 200);
      place(pad, Math.max(8, (band - size) / 2), pageHeight - size - 12, size, size);
      var jumpSize = Math.min(size * 0.7, 120);
      place(jump, pageWidth - Math.max(8, (band + jumpSize) / 2), pageHeight - jumpSize - 24, jumpSize, jumpSize);
      place(pause, pageWidth - Math.max(8, (band + 56) / 2), 12, 56, 44);
    } else if (controls) {
      // The picture the page's whole width, the bar and the controls under it.
      var reserve = Math.min(ControlsRoom + 40, pageHeight * 0.3);
      picture = pictureFitting(pageWidth, pageHeight - reserve);
      x = (pageWidth - picture.width) / 2;
      y = 0;
      place(bar, 0, picture.height, pageWidth);
      var top = picture.height + bar.offsetHeight;
      var room = pageHeight - top;
      var padSize = Math.min(Math.max(room - 24, 110), pageWidth * 0.46, 220);
      // Low, where thumbs rest.
      var padTop = Math.max(top + 12, pageHeight - padSize - Math.max(24, room * 0.1));
      place(pad, 16, Math.min(padTop, pageHeight - padSize - 8), padSize, padSize);
      var jumpSize = Math.min(padSize * 0.65, 130);
      place(jump, pageWidth - jumpSize - 24, Math.min(padTop + (padSize - jumpSize) / 2, pageHeight - jumpSize - 8),
            jumpSize, jumpSize);
      place(pause, pageWidth - 56 - 24, Math.max(top + 4, padTop - 52), 56, 44);
    } else {
      // A keyboard and a mouse: the picture above a one-line bar.
      place(bar, 0, pageHeight - bar.offsetHeight, pageWidth);
      var barHeight = bar.offsetHeight;
      picture = pictureFitting(pageWidth, pageHeight - barHeight);
      x = (pageWidth - picture.width) / 2;
      y = (pageHeight - barHeight - picture.height) / 2;
      place(bar, 0, pageHeight - bar.offsetHeight, pageWidth);
    }
    place(screen, x, y, picture.width, picture.height);
    sizeScreen(picture);
    [loading, stopped].forEach(function (over) { place(over, x, y, picture.width, picture.height); });
    // The keys named as the title names them ("P: pause / options": the pause opens the options),
    // each with what it does on one line.
    help.textContent = (touchScreen && !touch.hidden
      ? ['Pad: move', 'Z: jump / choose', '❚❚: pause / options']
      : ['Arrow keys: move', 'Z: jump / choose', 'P: pause / options', 'M: music', 'F11: full screen'])
      .map(function (hint) { return hint.replace(/ /g, '\u00a0'); }).join('  ');
    var full = fillingScreen() ? 'Leave full screen' : 'Full screen';
    if (fullscreen.textContent !== full) fullscreen.textContent = full;
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);

  // ---- Full screen, and the keys that ask for it --------------------------------------------------
  // The page fills the screen itself, at once, with the picture fitted: the game's own full screen
  // would wait for the browser's next key and show a cropped picture meanwhile.
  var fullscreenOn = document.documentElement.requestFullscreen || document.documentElement.webkitRequestFullscreen;
  // Whether the page fills the screen now, however it came to: for the page's button, its help and
  // the game's options alike (kit/os/web.cpp asks through Module.barnstormFillsScreen).
  function fillingScreen() {
    return !!(document.fullscreenElement || document.webkitFullscreenElement);
  }
  function toggleFullscreen() {
    var request;
    if (fillingScreen()) {
      request = (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else if (fullscreenOn) {
      request = fullscreenOn.call(document.documentElement, { navigationUI: 'hide' });
    }
    if (request && request.catch) request.catch(function (error) { console.warn('barnstorm: full screen:', error); });
    screen.focus();
  }
  fullscreen.addEventListener('click', toggleFullscreen);
  fullscreen.hidden = !fullscreenOn;
  window.addEventListener('keydown', function (event) {
    if (event.isTrusted && (event.code === 'F11' || (event.code === 'Enter' && event.altKey))) {
      event.preventDefault();
      event.stopImmediatePropagation();
      if (!event.repeat) toggleFullscreen();
    }
  }, true);
  window.addEventListener('keyup', function (event) {
    if (event.isTrusted && (event.code === 'F11' || (event.code === 'Enter' && event.altKey))) event.stopImmediatePropagation();
  }, true);

  // ---- Mute -------------------------------------------------------------------------------------
  // M is the game's own (it remembers the choice and says so on the picture); the button presses it.
  var SettingsFile = '/home/web_user/.config/barnstorm/settings.conf';
  function showMute() {
    var muted = false;
    try { muted = /^[ \t]*mute[ \t]*=[ \t]*1[ \t\r]*$/m.test(window.FS.readFile(SettingsFile, { encoding: 'utf8' })); } catch (e) {}
    mute.textContent = muted ? 'Unmute' : 'Mute';
    mute.setAttribute('aria-pressed', muted ? 'true' : 'false');
  }
  mute.addEventListener('click', function () {
    tap('mute');
    setTimeout(showMute, ShortestPress + 100);
    screen.focus();
  });
  window.addEventListener('keyup', function (event) {
    if (event.isTrusted && event.code === 'KeyM') setTimeout(showMute, 100);
  });

  // ---- The last replay --------------------------------------------------------------------------
  var replayUrl = null;
  var game = null; // the module of the game now running
  function offerReplay() {
    var last = game && game.lastReplay && game.lastReplay();
    if (!last) return;
    if (replayUrl) URL.revokeObjectURL(replayUrl);
    replayUrl = URL.createObjectURL(new Blob([last.bytes], { type: 'text/plain' }));
    replayLink.href = replayUrl;
    replayLink.download = last.name;
    replayLink.title = last.name;
    replayLink.hidden = false;
    runLinkButton.hidden = false;
  }

  // The link to the last run: this page's address with the run's text after #run=.
  runLinkButton.addEventListener('click', function () {
    var last = game && game.lastReplay && game.lastReplay();
    var code = last && game.ccall ? game.ccall('BarnstormRunLink', 'string', ['string'], [last.path]) : '';
    if (!code) {
      statusText.textContent = 'This run cannot be made into a link.';
      return;
    }
    var url = location.origin + location.pathname + '#run=' + code;
    window.barnstormRunLink = url;
    var copied = navigator.clipboard ? navigator.clipboard.writeText(url) : Promise.reject();
    copied.then(function () { statusText.textContent = 'A link to this run is copied (' + url.length + ' letters).'; },
                function () { statusText.textContent = 'A link to this run: ' + url; });
  });

  // ---- Loading ------------------------------------------------------------------------------------
  // The bytes of the game's code and of its data, then its compiling and its start: each step named.
  var loaded = {}, sizes = build.sizes || {};
  function showLoading(what) {
    var got = 0, total = 0;
    Object.keys(sizes).forEach(function (file) {
      if (file !== 'index.js' && file !== 'index.wasm' && file !== 'index.data') return;
      total += sizes[file];
      got += Math.min(loaded[file] || 0, sizes[file]);
    });
    if (what === 'download' && total > 0) {
      progress.value = got / total;
      step.textContent = 'Downloading the game: ' + (got / 1e6).toFixed(1) + ' of ' + (total / 1e6).toFixed(1) + ' MB';
    } else if (what === 'compile') {
      progress.value = 1;
      step.textContent = 'Compiling the game…';
    } else if (what === 'start') {
      progress.value = 1;
      step.textContent = 'Starting the game…';
    }
  }
  // The code, fetched with its progress shown and compiled as it arrives.
  function instantiateWasm(imports, receive) {
    fetch('index.wasm').then(function (response) {
      if (!response.ok) throw new Error('index.wasm: ' + response.status + ' ' + response.statusText);
      var reader = response.body.getReader();
      var stream = new ReadableStream({
        pull: function (controller) {
          return reader.read().then(function (chunk) {
            if (chunk.done) {
              showLoading('compile');
              return controller.close();
            }
            loaded['index.wasm'] = (loaded['index.wasm'] || 0) + chunk.value.length;
            showLoading('download');
            controller.enqueue(chunk.value);
          });
        },
      });
      var streamed = new Response(stream, { headers: { 'Content-Type': 'application/wasm' } });
      return WebAssembly.instantiateStreaming(streamed, imports);
    }).then(function (result) {
      showLoading('start');
      receive(result.instance, result.module);
    }).catch(function (error) {
      stop('The game could not be loaded (' + (error && error.message || error) + ').', false);
    });
    return {};
  }

  // ---- A game ----------------------------------------------------------------------------------
  var params = new URLSearchParams(location.search);
  // A run shared as a link: its text follows #run= in the address, which no server sees. The game
  // plays it back, or says why it cannot.
  var runLink = !params.get('replay') && location.hash.indexOf('#run=') === 0 ? location.hash : null;
  // The game's own options from the address: ?lang=ja|en&seed=N (and replay=FILE, timedemo=1 to
  // play a replay back, timed or as fast as it goes; timedemo=1 with a #run= link too). A value the
  // game cannot take is its to refuse, and the page says why.
  function argumentsOf(withOptions) {
    var args = [];
    if (!withOptions) return args;
    if (params.get('lang') !== null) args.push('--language', params.get('lang'));
    if (params.get('seed') !== null && !runLink) args.push('--seed', params.get('seed')); // a run brings its storm
    if (params.get('replay') || runLink) {
      args.push('--replay', runLink ? '/run.link' : '/replay.replay');
      if (params.get('timedemo') === '1') args.push('--timedemo');
    }
    return args;
  }

  var running = false, withOptions = true;
  function stop(text, offerAgain) {
    running = false;
    why.textContent = shown(text);
    again.hidden = offerAgain === false;
    again.textContent = withOptions || argumentsOf(true).length === 0 ? 'Play again' : 'Play without the address\'s options';
    loading.hidden = true;
    stopped.hidden = false;
    statusText.textContent = '';
    if (!again.hidden) again.focus();
  }

  function start() {
    if (running) return;
    running = true;
    stopped.hidden = true;
    loading.hidden = false;
    statusText.textContent = '';
    var replay = withOptions ? params.get('replay') : null;
    var complaints = []; // what the game said on its standard error: the first line says why it stopped
    var module = {
      canvas: canvas,
      arguments: argumentsOf(withOptions),
      instantiateWasm: instantiateWasm,
      preRun: [function () {
        if (withOptions && runLink) module.FS.writeFile('/run.link', runLink);
      }, function () {
        if (!replay) return;
        module.addRunDependency('barnstorm-replay');
        fetch(replay).then(function (response) {
          if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
          return response.arrayBuffer();
        }).then(function (bytes) {
          module.FS.writeFile('/replay.replay', new Uint8Array(bytes));
          module.removeRunDependency('barnstorm-replay');
        }).catch(function (error) {
          // The game is not started: there is nothing for it to play.
          console.error('barnstorm: the replay ' + replay + ' could not be fetched: ' + error);
          withOptions = false;
          stop('The replay "' + replay + '" could not be fetched (' + error.message + ').');
        });
      }],
      print: function (text) { console.log(text); },
      printErr: function (text) { console.error(text); complaints.push(text); },
      // emscripten's progress: the data's bytes ('... (got/total)'), then '' once the game runs.
      setStatus: function (text) {
        var bytes = /\((\d+)\/(\d+)\)/.exec(text || '');
        if (bytes) {
          loaded['index.data'] = Number(bytes[1]);
          if (!sizes['index.data']) sizes['index.data'] = Number(bytes[2]);
          showLoading('download');
        }
      },
      monitorRunDependencies: function () {},
      onRuntimeInitialized: function () {
        showLoading('start');
        screen.focus();
        offerReplay();
        showMute();
      },
      // kit/os/web.js and web.cpp: the first frame is on the picture; a frame is; a replay or the
      // settings were just saved; the game waits for a file still on its way; the browser does not
      // keep the games (null once it does again).
      onFirstFrame: function () {
        window.barnstormFirstFrame = performance.now();
        loading.hidden = true;
        registerServiceWorker();
      },
      onFrameShown: frameShown,
      onUserFilesSaved: offerReplay,
      // The game's own full screen (its options, F11 where the page does not take it).
      onFillScreen: function (fill) {
        if (fillingScreen() !== fill) toggleFullscreen();
      },
      barnstormFillsScreen: fillingScreen,
      onWaitingForFile: function (file) {
        statusText.textContent = file ? 'Fetching the music (' + file + ')…' : '';
      },
      onStorageProblem: function (problem) {
        notice.textContent = problem ? shown('Your games are not being saved: ' + problem +
                                             '. Until they are, download a replay to keep it.') : '';
        notice.hidden = !problem;
      },
      onExit: function (code) {
        window.barnstormExit = code;
        offerReplay();
        statusText.textContent = '';
        if (code === 0) return stop('The game has ended.');
        var reason = complaints.length ? complaints[0].replace(/^barnstorm: /, '') : 'status ' + code;
        // A game refused at its start (a bad option in the address) plays again without them.
        if (withOptions && argumentsOf(true).length > 0) withOptions = false;
        stop('The game stopped: ' + reason);
      },
    };
    module.locateFile = function (file) { return file; };
    window.barnstormExit = undefined;
    game = module;
    window.Barnstorm(module).catch(function (error) {
      if (!(error && error.name === 'ExitStatus')) stop('The game stopped on an error (' + (error && error.message || error) + ').');
    });
  }
  again.addEventListener('click', function () { start(); screen.focus(); });
  window.addEventListener('error', function (event) {
    if (running) stop('The game stopped on an error (see the console).');
  });
  screen.addEventListener('click', function () { screen.focus(); });

  // ---- Offline ----------------------------------------------------------------------------------
  // Once the game has shown its first frame: the worker keeps this build's files, all of them or
  // none, and a newer build's only beside them until this page is gone (sw.js).
  var registered = false;
  function registerServiceWorker() {
    if (registered || !('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
    registered = true;
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      registration.addEventListener('updatefound', function () {
        var worker = registration.installing;
        worker.addEventListener('statechange', function () {
          if (worker.state === 'installed' && navigator.serviceWorker.controller)
            statusText.textContent = 'A new version of the game is ready: reload the page to play it.';
        });
      });
    }).catch(function (error) { console.warn('barnstorm: the game is not kept for offline play:', error); });
  }

  // ---- Go ---------------------------------------------------------------------------------------
  layout();
  showTouch(touchScreen);
  var code = document.createElement('script');
  code.src = 'index.js';
  code.onload = function () {
    loaded['index.js'] = sizes['index.js'] || 0;
    showLoading('download');
    start();
  };
  code.onerror = function () { stop('The game could not be loaded (index.js). Check the connection and reload.', false); };
  document.body.appendChild(code);
  showLoading('download');
})();
