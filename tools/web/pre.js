// Runs before the game, in the page: the settings folder kept in the browser's storage
// (IndexedDB) and its sync, the screen's safe-area insets, and the sound unlocked by the first tap.
// The game's threads load this file too; they touch none of it.
var skyhopPage = typeof document !== 'undefined';

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('skyhop-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('skyhop: the saved settings could not be read (' + err + '); starting afresh');
    removeRunDependency('skyhop-data');
  });
});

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
