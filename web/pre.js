// Runs inside the game's module, before it starts. The save folder /save lives in IndexedDB:
// read back before main, copied back after each write of the store (and when the page is hidden
// or closed). The page reads the game's status from window.skybusStatus.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('skybus-saves');
  FS.syncfs(true, function (err) {
    if (err) console.error('skybus: saved progress could not be read: ' + err);
    removeRunDependency('skybus-saves');
  });
});

(function () {
  var copying = false, again = false;
  Module.skybusSavesCopied = 0;
  // One copy at a time; a write during a copy asks for one more after it.
  Module.skybusSyncSaves = function () {
    if (copying) { again = true; return; }
    copying = true;
    FS.syncfs(false, function (err) {
      copying = false;
      if (err) console.error('skybus: progress could not be saved to the browser: ' + err);
      else Module.skybusSavesCopied++;
      if (again) { again = false; Module.skybusSyncSaves(); }
    });
  };
  addEventListener('pagehide', function () { Module.skybusSyncSaves(); });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.skybusSyncSaves();
  });

  Module.skybusPublishStatus = function (json) {
    var s = JSON.parse(json);
    s.savesCopied = Module.skybusSavesCopied;
    if (!window.skybusTimings.firstFrame) window.skybusTimings.firstFrame = performance.now();
    window.skybusStatus = s;
    if (Module.onSkybusStatus) Module.onSkybusStatus(s);
  };
  Module.skybusEnded = function (code) {
    if (Module.onSkybusEnded) Module.onSkybusEnded(code);
  };
})();
