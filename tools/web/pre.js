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
