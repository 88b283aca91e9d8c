// Runs before the game, in the page: the settings folder kept in the browser's storage
// (IndexedDB) and its sync, the screen's safe-area insets, and the sound unlocked by the first tap.
// The game's threads load this file too; they touch none of it.
var skyhopPage = typeof document !== 'undefined';

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('skyhop-data');
  skyhopOneTab(function () {
    FS.syncfs(true, function (err) {
      if (err) console.warn('skyhop: the saved settings could not be read (' + err + '); starting afresh');
      removeRunDependency('skyhop-data');
    });
  });
});

// One tab plays at a time: each tab's sync writes its whole copy of the settings folder, so two
// playing tabs would undo each other's changes. Another tab waits, says so, and starts (reading the
// storage only then) once the playing one is closed. Module.skyhopWaitingForTab is true meanwhile.
function skyhopOneTab(start) {
  if (!skyhopPage || !navigator.locks) return start();
  var hold = function () { return new Promise(function () {}); };  // for as long as the page lives
  navigator.locks.request('skyhop-settings', { ifAvailable: true }, function (lock) {
    if (lock) {
      start();
      return hold();
    }
    Module['skyhopWaitingForTab'] = true;
    var note = document.createElement('p');
    note.id = 'skyhop-other-tab';
    note.textContent = 'Skyhop is open in another tab. It starts here when that tab is closed.';
    note.style.cssText = 'position:fixed;top:40%;left:0;right:0;text-align:center;color:#fff;font:20px sans-serif';
    document.body.appendChild(note);
    return navigator.locks.request('skyhop-settings', function () {
      Module['skyhopWaitingForTab'] = false;
      note.remove();
      start();
      return hold();
    });
  });
}

// The game calls this after each write of its settings file; one sync runs at a time, and
// another follows when more came in meanwhile. A sync can fail when the writer replaced a file
// while it ran: it is tried again a little later, three times at most before the next write.
// Module.skyhopSynced counts the syncs that finished.
var skyhopSyncState = { running: false, again: false, failures: 0 };
Module['skyhopSynced'] = 0;
Module['skyhopSync'] = function (retry) {
  if (!retry) skyhopSyncState.failures = 0;
  if (skyhopSyncState.running) {
    skyhopSyncState.again = true;
    return;
  }
  skyhopSyncState.running = true;
  FS.syncfs(false, function (err) {
    skyhopSyncState.running = false;
    if (err) {
      console.warn('skyhop: the settings could not be saved in the browser (' + err + ')');
      if (++skyhopSyncState.failures <= 3) setTimeout(function () { Module['skyhopSync'](true); }, 250);
    } else {
      Module['skyhopSynced']++;
    }
    if (skyhopSyncState.again) {
      skyhopSyncState.again = false;
      Module['skyhopSync']();
    }
  });
};

// Insets of the notch and rounded corners in CSS pixels: 0 top, 1 right, 2 bottom, 3 left.
Module['skyhopInset'] = function (side) {
  if (!skyhopPage) return 0;
  var probe = document.getElementById('skyhop-safe-area');
  if (!probe) {
    probe = document.createElement('div');
    probe.id = 'skyhop-safe-area';
    probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;padding:' +
      'env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
    document.body.appendChild(probe);
  }
  var style = getComputedStyle(probe);
  var value = [style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft][side];
  return parseFloat(value) || 0;
};

// Browsers start sound suspended until the player touches the page: every tap, click or key
// resumes it when it is (a phone may suspend it again when a call comes in).
if (skyhopPage) {
  var skyhopResumeAudio = function () {
    var sdl = Module['SDL2'];
    var context = sdl && sdl.audioContext;
    if (context && context.state === 'suspended') context.resume();
  };
  ['pointerup', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    document.addEventListener(type, skyhopResumeAudio, true);
  });
}

// For tests and the console: the game's status and driver commands, as objects (null before the
// game runs).
Module['skyhopStatus'] = function () {
  return Module['calledRun'] ? JSON.parse(UTF8ToString(_skyhop_status())) : null;
};
Module['skyhopCommand'] = function (line) {
  if (!Module['calledRun']) return null;
  return JSON.parse(Module['ccall']('skyhop_command', 'string', ['string'], [line]));
};
Module['skyhopResetFrameCost'] = function () {
  if (Module['calledRun']) _skyhop_reset_frame_cost();
};

// Tilt: the device's acceleration with gravity (m/s², reaction to gravity, +z out of a face-up
// screen) becomes the game's reading in g with gravity itself, on the axes of the screen as the
// player holds it. Browsers that want a permission first ask for it on the first tap; until then
// no motion arrives and the game keeps tilt unavailable.
var skyhopMotionEvents = 0;
Module['skyhopMotionEvents'] = function () { return skyhopMotionEvents; };
function skyhopScreenAngle() {
  var o = screen.orientation;
  var angle = o && typeof o.angle === 'number' ? o.angle : (window.orientation || 0);
  return ((angle % 360) + 360) % 360;
}
function skyhopOnMotion(event) {
  var g = event.accelerationIncludingGravity;
  if (!g || typeof g.x !== 'number' || typeof g.y !== 'number' || typeof g.z !== 'number') return;
  if (!isFinite(g.x) || !isFinite(g.y) || !isFinite(g.z) || !Module['calledRun']) return;
  var x = g.x, y = g.y;
  switch (skyhopScreenAngle()) {
    case 90: x = -g.y; y = g.x; break;
    case 180: x = -g.x; y = -g.y; break;
    case 270: x = g.y; y = -g.x; break;
  }
  skyhopMotionEvents++;
  var gravity = 9.80665;
  _skyhop_motion(-x / gravity, -y / gravity, -g.z / gravity);
}
if (skyhopPage && typeof window.DeviceMotionEvent !== 'undefined') {
  window.addEventListener('devicemotion', skyhopOnMotion);
  if (typeof DeviceMotionEvent.requestPermission === 'function') {
    var skyhopAskMotion = function () {
      document.removeEventListener('touchend', skyhopAskMotion, true);
      document.removeEventListener('click', skyhopAskMotion, true);
      DeviceMotionEvent.requestPermission().then(function (answer) {
        if (answer !== 'granted') console.warn('skyhop: tilt not allowed (' + answer + ')');
      }, function (err) { console.warn('skyhop: no tilt (' + err + ')'); });
    };
    document.addEventListener('touchend', skyhopAskMotion, true);
    document.addEventListener('click', skyhopAskMotion, true);
  }
}

// A short vibration where the browser has one (the game asks only while effects are on).
Module['skyhopVibrate'] = function (pattern) {
  if (skyhopPage && typeof navigator.vibrate === 'function') {
    try { navigator.vibrate(pattern); } catch (e) { /* no vibration is no fault */ }
  }
};

// The screen stays on while a run plays; the game lets it go on pause and in the background
// (where the browser drops the lock itself), and asks again when the run goes on.
var skyhopWake = { wanted: false, lock: null, asking: false };
Module['skyhopKeepAwake'] = function (on) {
  skyhopWake.wanted = on;
  if (!skyhopPage || !navigator.wakeLock) return;
  if (!on) {
    if (skyhopWake.lock) skyhopWake.lock.release().catch(function () {});
    skyhopWake.lock = null;
    return;
  }
  if (skyhopWake.lock || skyhopWake.asking) return;
  skyhopWake.asking = true;
  navigator.wakeLock.request('screen').then(function (lock) {
    skyhopWake.asking = false;
    if (!skyhopWake.wanted) return lock.release();
    skyhopWake.lock = lock;
    lock.addEventListener('release', function () { if (skyhopWake.lock === lock) skyhopWake.lock = null; });
  }, function () { skyhopWake.asking = false; });
};
Module['skyhopWakeLock'] = function () { return skyhopWake.lock ? 'held' : skyhopWake.wanted ? 'wanted' : 'none'; };

// Sound through an AudioWorklet where the page has one (and shared memory): SDL's browser backend
// asks for a ScriptProcessorNode, which runs on the page's thread and is deprecated. It gets a
// stand-in with the same face instead: a pump on the page's thread has SDL fill blocks whenever a
// ring in shared memory has room, and a worklet on the audio thread plays the ring, silence when it
// runs dry. Module.skyhopAudioPath() says which path plays ('worklet', 'script processor', 'none').
var skyhopAudio = { path: 'none', stats: null };
Module['skyhopAudioPath'] = function () { return skyhopAudio.path; };
// Frames the worklet played, of those how many it had no sound for, and in blocks with sound in them.
Module['skyhopAudioStats'] = function () {
  var s = skyhopAudio.stats;
  return s ? { played: Atomics.load(s, 0), starved: Atomics.load(s, 1), audible: Atomics.load(s, 2) } : null;
};
var skyhopWorkletSource = [
  'class SkyhopOutput extends AudioWorkletProcessor {',
  '  constructor(options) {',
  '    super();',
  '    var o = options.processorOptions;',
  '    this.ring = new Float32Array(o.ring); this.index = new Int32Array(o.index);',
  '    this.stats = new Int32Array(o.stats); this.frames = o.frames; this.channels = o.channels;',
  '  }',
  '  process(inputs, outputs) {',
  '    var out = outputs[0], n = out[0].length, read = Atomics.load(this.index, 0);',
  '    var have = Atomics.load(this.index, 1) - read;',
  '    var take = Math.min(n, have), loud = false;',
  '    for (var c = 0; c < out.length; ++c) {',
  '      var ch = out[c], base = Math.min(c, this.channels - 1) * this.frames;',
  '      for (var i = 0; i < take; ++i) {',
  '        ch[i] = this.ring[base + (read + i) % this.frames];',
  '        loud = loud || Math.abs(ch[i]) > 1e-4;',
  '      }',
  '      for (var i = take; i < n; ++i) ch[i] = 0;',
  '    }',
  '    Atomics.store(this.index, 0, read + take);',
  '    Atomics.add(this.stats, 0, n);',
  '    if (take < n) Atomics.add(this.stats, 1, n - take);',
  '    if (loud) Atomics.add(this.stats, 2, n);',
  '    return true;',
  '  }',
  '}',
  "registerProcessor('skyhop-output', SkyhopOutput);"].join('\n');

function skyhopWorkletNode(context, samples, channels) {
  var frames = samples * 4;  // the ring holds four of SDL's blocks
  var ring = new SharedArrayBuffer(frames * channels * 4);
  var index = new SharedArrayBuffer(8);  // frames read, frames written (both only grow)
  var stats = new SharedArrayBuffer(12);
  var ringF = new Float32Array(ring), indexI = new Int32Array(index);
  skyhopAudio.stats = new Int32Array(stats);
  var block = [];
  for (var c = 0; c < channels; ++c) block.push(new Float32Array(samples));
  var event = { outputBuffer: { numberOfChannels: channels, length: samples,
                                getChannelData: function (c) { return block[c]; } } };
  var stand = { onaudioprocess: null, worklet: null, timer: 0, destination: null };
  // Keeps two blocks ahead of the worklet; a block more while the ring has room.
  function pump() {
    if (!stand.onaudioprocess || context.state !== 'running') return;
    while (Atomics.load(indexI, 1) - Atomics.load(indexI, 0) <= frames - samples &&
           Atomics.load(indexI, 1) - Atomics.load(indexI, 0) < 2 * samples) {
      stand.onaudioprocess(event);
      var write = Atomics.load(indexI, 1);
      for (var c = 0; c < channels; ++c)
        for (var i = 0; i < samples; ++i) ringF[c * frames + (write + i) % frames] = block[c][i];
      Atomics.store(indexI, 1, write + samples);
    }
  }
  stand.connect = function (destination) {
    stand.destination = destination;
    var url = URL.createObjectURL(new Blob([skyhopWorkletSource], { type: 'text/javascript' }));
    context.audioWorklet.addModule(url).then(function () {
      stand.worklet = new AudioWorkletNode(context, 'skyhop-output', {
        numberOfInputs: 0, outputChannelCount: [channels],
        processorOptions: { ring: ring, index: index, stats: stats, frames: frames, channels: channels } });
      if (stand.destination) stand.worklet.connect(stand.destination);
      stand.timer = setInterval(pump, Math.max(4, Math.floor(samples / context.sampleRate * 250)));
    }, function (err) {  // the old node then, fed the same way
      console.warn('skyhop: no sound worklet (' + err + '); sound goes through a script processor');
      skyhopAudio.path = 'script processor';
      var node = skyhopScriptProcessor.call(context, samples, 0, channels);
      node.onaudioprocess = function (e) { if (stand.onaudioprocess) stand.onaudioprocess(e); };
      stand.worklet = node;
      if (stand.destination) node.connect(stand.destination);
    });
  };
  stand.disconnect = function () {
    stand.destination = null;
    clearInterval(stand.timer);
    if (stand.worklet) stand.worklet.disconnect();
  };
  return stand;
}

if (skyhopPage && typeof AudioWorkletNode !== 'undefined' && typeof SharedArrayBuffer !== 'undefined' &&
    self.crossOriginIsolated && window.AudioContext && AudioContext.prototype.createScriptProcessor) {
  var skyhopScriptProcessor = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (samples, inputs, outputs) {
    if (inputs === 0 && this.audioWorklet) {
      skyhopAudio.path = 'worklet';
      return skyhopWorkletNode(this, samples, outputs);
    }
    skyhopAudio.path = 'script processor';
    return skyhopScriptProcessor.apply(this, arguments);
  };
}
