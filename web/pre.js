// Runs inside the game's module, before it starts.
//
// The game's data comes in two parts (web/pack_data.py). skybus.data, what the loading screens need
// and the UI fonts, is fetched at once and is in the file system before main; skybus-rest.data,
// every other file, is fetched once the code and the first part are in, while the loading screen
// shows, so the two never share the phone's link. The game reads the share of the rest that has
// arrived through Module.skybusDataArrived (1 once every file is written; engine/core/content.h):
// its loading screens wait for it. A run that starts anywhere but the loading screen (the page's
// ?scene, ?replay, ?autoplay: Module.skybusAllDataFirst) waits for both parts before main. A part
// that could not be fetched is asked for again, later each time. Each part is a little-endian
// uint32 (the length of a JSON index [{path, size}]), the index, then the files' bytes in order.
(function () {
  var FIRST = 'skybus.data', REST = 'skybus-rest.data';
  var sizes = Module.skybusDataSizes || {};
  var rest = { got: 0, done: false, asked: false };

  // The part's bytes as they arrive, counted for the bars.
  function download(name, counted) {
    return fetch(name, { credentials: 'same-origin' }).then(function (r) {
      if (!r.ok) throw new Error(name + ': ' + r.status);
      if (!r.body || !r.body.getReader) return r.arrayBuffer().then(function (b) { counted(b.byteLength); return b; });
      var reader = r.body.getReader(), chunks = [], got = 0;
      function next() {
        return reader.read().then(function (step) {
          if (step.done) {
            var all = new Uint8Array(got), at = 0;
            chunks.forEach(function (c) { all.set(c, at); at += c.length; });
            return all.buffer;
          }
          chunks.push(step.value);
          got += step.value.length;
          counted(got);
          return next();
        });
      }
      return next();
    });
  }
  // Asked again after a failure: 1 s, 2 s, 4 s ... at most 10 s apart.
  function fetchPart(name, counted, tries) {
    return download(name, counted).catch(function (e) {
      if (tries === 1) console.warn('skybus: ' + name + ' could not be fetched (' + e + '); asking again');
      if (tries >= 6 && name === FIRST) throw e; // the page says so: nothing can start without it
      return new Promise(function (ok) { setTimeout(ok, Math.min(10000, 1000 * Math.pow(2, tries - 1))); })
        .then(function () { return fetchPart(name, counted, tries + 1); });
    });
  }
  function unpack(buffer) {
    var bytes = new Uint8Array(buffer);
    var length = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
    var index = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length)));
    var at = 4 + length;
    index.forEach(function (f) {
      FS.mkdirTree(f.path.slice(0, f.path.lastIndexOf('/')));
      FS.writeFile(f.path, bytes.subarray(at, at + f.size));
      at += f.size;
    });
  }
  function progress(part, got) {
    if (Module.onSkybusDataProgress) Module.onSkybusDataProgress(part, got);
  }

  var first = fetchPart(FIRST, function (got) { progress('first', got); }, 1);
  function fetchRest() {
    if (rest.asked) return rest.promise;
    rest.asked = true;
    rest.promise = fetchPart(REST, function (got) { rest.got = got; progress('rest', got); }, 1).then(function (b) {
      unpack(b);
      rest.done = true;
      if (window.skybusTimings) window.skybusTimings.allData = performance.now();
      if (Module.onSkybusDataArrived) Module.onSkybusDataArrived();
    });
    return rest.promise;
  }
  Module.skybusDataArrived = function () {
    if (rest.done) return 1;
    return sizes.rest > 0 ? Math.min(0.99, rest.got / sizes.rest) : 0;
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('skybus-data');
    first.then(function (b) {
      unpack(b);
      removeRunDependency('skybus-data');
    }, function (e) {
      abort('the game\'s data could not be fetched (' + e + ')');
    });
    if (Module.skybusAllDataFirst) {
      addRunDependency('skybus-rest');
      fetchRest().then(function () { removeRunDependency('skybus-rest'); });
    }
  });
  // The code and the first part are in: the link is free for the rest.
  var initialized = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    fetchRest();
    if (initialized) initialized();
  };
})();

// Saves: the save folder /save is an in-memory folder whose files are mirrored into IndexedDB
// (database "skybus-saves"). Before main the mirror is read back into the folder; after each
// commit of the store the game calls Module.skybusSyncSaves, which writes the blocks of the
// folder's files that changed since the last write, all files in one transaction (so the
// database holds the folder as it was at one commit, never half of one), one transaction at a
// time, in order. A commit made while one is being written is taken by the next. The page being
// hidden or closed writes at once as well. Saves made by an earlier build of the game (the whole
// folder kept by emscripten's IDBFS in the database "/save") are read once where the mirror is
// still empty.
//
// The page reads the game's status from window.skybusStatus, with the saves' own figures:
// savesCopied (commits known to be in IndexedDB), savesPending, saveLatencies (ms from a commit
// to its transaction's completion, the last 200).
(function () {
  var DB = 'skybus-saves', FOLDER = '/save', BLOCK = 16384;
  var db = null;          // the open database, once read back
  var written = {};       // file name -> [Uint8Array per block] as the database holds it
  var busy = false, again = false, waiting = []; // commit times the running / next write carries
  var queued = [];
  Module.skybusSavesCopied = 0;
  Module.skybusSaveLatencies = [];
  Module.skybusSaveErrors = 0;

  function openDb(done) {
    if (typeof indexedDB === 'undefined') return done(null);
    var req;
    try { req = indexedDB.open(DB, 1); } catch (e) { return done(null); }
    req.onupgradeneeded = function () {
      var d = req.result;
      d.createObjectStore('files');  // name -> {size, blocks}
      d.createObjectStore('blocks'); // name + '#' + index -> Uint8Array
    };
    req.onsuccess = function () { done(req.result); };
    req.onerror = function () { console.error('skybus: the save database could not be opened: ' + req.error); done(null); };
  }

  // Every file of the mirror, put together from its blocks: {name: Uint8Array}.
  function readMirror(d, done) {
    var files = {}, out = {};
    var tx = d.transaction(['files', 'blocks'], 'readonly');
    tx.objectStore('files').openCursor().onsuccess = function (e) {
      var c = e.target.result;
      if (!c) return;
      files[c.key] = c.value;
      c.continue();
    };
    var blocks = {};
    tx.objectStore('blocks').openCursor().onsuccess = function (e) {
      var c = e.target.result;
      if (!c) return;
      blocks[c.key] = c.value;
      c.continue();
    };
    tx.oncomplete = function () {
      for (var name in files) {
        var f = files[name], data = new Uint8Array(f.size), kept = [];
        var whole = true;
        for (var i = 0; i < f.blocks; i++) {
          var b = blocks[name + '#' + i];
          if (!b) { whole = false; break; }
          data.set(b.subarray(0, Math.min(b.length, f.size - i * BLOCK)), i * BLOCK);
          kept.push(b);
        }
        if (!whole) { console.error('skybus: saved file ' + name + ' is missing a part; it is left out'); continue; }
        out[name] = data;
        written[name] = kept;
      }
      done(out);
    };
    tx.onerror = function () { console.error('skybus: saved progress could not be read: ' + tx.error); done({}); };
  }

  function node(name) {
    try { return FS.lookupPath(FOLDER + '/' + name).node; } catch (e) { return null; }
  }

  // The folder's files as they are now: {name: Uint8Array view of the bytes in memory}.
  function folderNow() {
    var now = {};
    FS.readdir(FOLDER).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var n = node(name);
      if (!n || !FS.isFile(n.mode)) return;
      var c = n.contents;
      now[name] = c ? (c.subarray ? c.subarray(0, n.usedBytes) : new Uint8Array(c).subarray(0, n.usedBytes))
                    : new Uint8Array(0);
    });
    return now;
  }

  function same(a, b) {
    if (!a || a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  // One transaction with what changed since the last; calls `done(ok)` when it is durable.
  function writeChanges(done) {
    var now = folderNow(), next = {};
    // "relaxed": complete once the browser has handed the write to the system, which keeps it when
    // the tab or the whole browser is killed; "strict" waits for the disk as well, which took a
    // median of 95 ms and up to 0.9 s per transaction on a busy machine, more than a commit may wait.
    var tx;
    try { tx = db.transaction(['files', 'blocks'], 'readwrite', { durability: 'relaxed' }); } catch (e) {
      try { tx = db.transaction(['files', 'blocks'], 'readwrite'); } catch (e2) { return done(false); }
    }
    var files = tx.objectStore('files'), blocks = tx.objectStore('blocks');
    for (var name in now) {
      var data = now[name], old = written[name] || [], list = [];
      var count = Math.ceil(data.length / BLOCK);
      for (var i = 0; i < count; i++) {
        var part = data.subarray(i * BLOCK, Math.min(data.length, (i + 1) * BLOCK));
        if (same(old[i], part)) { list.push(old[i]); continue; }
        var copy = part.slice();
        blocks.put(copy, name + '#' + i);
        list.push(copy);
      }
      for (var j = count; j < old.length; j++) blocks.delete(name + '#' + j);
      if (!written[name] || data.length !== sizeOf(old)) files.put({ size: data.length, blocks: count }, name);
      next[name] = list;
    }
    for (var gone in written) {
      if (now[gone]) continue;
      files.delete(gone);
      for (var k = 0; k < written[gone].length; k++) blocks.delete(gone + '#' + k);
    }
    // Sent now, not when the game's frame (which is running: this is called from its commit)
    // hands the page back: the write reaches the browser's storage while the frame goes on.
    if (tx.commit) tx.commit();
    var ended = false;
    tx.oncomplete = function () { if (!ended) { ended = true; written = next; done(true); } };
    tx.onabort = tx.onerror = function () {
      if (ended) return;
      ended = true;
      if (!Module.skybusSaveErrors) console.error('skybus: progress could not be saved to the browser: ' + tx.error);
      written = {}; // the next write sends every block again
      done(false);
    };
  }
  function sizeOf(list) {
    var s = 0;
    for (var i = 0; i < list.length; i++) s += list[i].length;
    return s;
  }

  // One write at a time, in order; commits during a write go with the next one.
  function sync(commitTime) {
    if (commitTime !== undefined) queued.push(commitTime);
    if (!db) return;
    if (busy) { again = true; return; }
    busy = true;
    again = false;
    waiting = queued;
    queued = [];
    var finish = function (ok) {
      busy = false;
      var t = performance.now();
      if (ok) {
        Module.skybusSavesCopied += waiting.length;
        waiting.forEach(function (c) {
          Module.skybusSaveLatencies.push(t - c);
          if (Module.skybusSaveLatencies.length > 200) Module.skybusSaveLatencies.shift();
        });
        if (oldDatabase) dropOldDatabase();
        Module.skybusSaveErrors = 0;
      } else {
        Module.skybusSaveErrors++;
        queued = waiting.concat(queued); // not durable: they go with the next write
        again = true;
      }
      waiting = [];
      if (again || queued.length) setTimeout(function () { sync(); }, ok ? 0 : 500);
    };
    try { writeChanges(finish); } catch (e) {
      if (!Module.skybusSaveErrors) console.error('skybus: progress could not be saved to the browser: ' + e);
      written = {};
      finish(false);
    }
  }
  Module.skybusCommitTimes = []; // Date.now() of the last commits, for a test that kills the browser
  Module.skybusSyncSaves = function () {
    Module.skybusCommitTimes.push(Date.now());
    // A watcher (the browser test) hears of the commit at once, while the frame still runs.
    if (typeof window.skybusOnCommit === 'function') window.skybusOnCommit(Date.now());
    if (Module.skybusCommitTimes.length > 50) Module.skybusCommitTimes.shift();
    sync(performance.now());
  };
  Module.skybusSavesPending = function () { return queued.length + waiting.length; };
  addEventListener('pagehide', function () { sync(); });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') sync();
  });

  // Saves from before the mirror: emscripten's IDBFS database named after the folder.
  var oldDatabase = false;
  function readOldSaves(done) {
    var check = indexedDB.databases ? indexedDB.databases() : Promise.resolve(null);
    check.then(function (list) {
      if (list && !list.some(function (d) { return d.name === FOLDER; })) return done({});
      oldDatabase = true;
      FS.mount(IDBFS, {}, FOLDER);
      FS.syncfs(true, function (err) {
        var files = {};
        if (!err) {
          FS.readdir(FOLDER).forEach(function (name) {
            var p = FOLDER + '/' + name;
            if (name !== '.' && name !== '..' && FS.isFile(FS.stat(p).mode)) files[name] = FS.readFile(p);
          });
        }
        FS.unmount(FOLDER);
        done(files);
      });
    }, function () { done({}); });
  }
  function dropOldDatabase() {
    oldDatabase = false;
    try { indexedDB.deleteDatabase(FOLDER); } catch (e) {}
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(FOLDER);
    addRunDependency('skybus-saves');
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(function (kept) {
        Module.skybusStoragePersisted = kept;
        if (!kept) console.log('skybus: the browser may clear saved progress when it runs short of space');
      }, function () {});
    }
    openDb(function (d) {
      if (!d) {
        console.error('skybus: this browser keeps no saved progress (no IndexedDB); progress lasts until the page closes');
        return removeRunDependency('skybus-saves');
      }
      readMirror(d, function (files) {
        var names = Object.keys(files);
        var start = function (found) {
          Object.keys(found).forEach(function (name) { FS.writeFile(FOLDER + '/' + name, found[name]); });
          db = d;
          if (queued.length) sync();
          removeRunDependency('skybus-saves');
        };
        if (names.length) start(files); else readOldSaves(start);
      });
    });
  });

  // The screen stays on while the player drives: a level running, the page in view. The lock
  // goes on a pause, on the level's end and when the page is hidden (the browser drops it then
  // too; it is asked for again when the player drives on).
  var wakeLock = null, askingLock = false;
  function keepAwake(driving) {
    if (!navigator.wakeLock) return;
    if (driving && !wakeLock && !askingLock) {
      askingLock = true;
      navigator.wakeLock.request('screen').then(function (lock) {
        askingLock = false;
        wakeLock = lock;
        lock.addEventListener('release', function () { if (wakeLock === lock) wakeLock = null; });
        if (!(window.skybusStatus && window.skybusStatus.driving)) { wakeLock = null; lock.release(); }
      }, function () { askingLock = false; });
    } else if (!driving && wakeLock) {
      var lock = wakeLock;
      wakeLock = null;
      lock.release().catch(function () {});
    }
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') keepAwake(false);
  });

  Module.skybusPublishStatus = function (json) {
    var s = JSON.parse(json);
    s.savesCopied = Module.skybusSavesCopied;
    s.savesPending = Module.skybusSavesPending();
    s.saveErrors = Module.skybusSaveErrors;
    s.heapBytes = HEAP8.length;
    if (!window.skybusTimings.firstFrame) window.skybusTimings.firstFrame = performance.now();
    if (s.scene === 'Mainmenu' && !window.skybusTimings.mainMenu) window.skybusTimings.mainMenu = performance.now();
    s.driving = !!s.player && s.timeScale > 0 && !s.background && !s.lossCause &&
      !s.controls.some(function (c) { return c.path.indexOf('Canvas/CompletePanel/') === 0; }) &&
      document.visibilityState === 'visible';
    s.wakeLock = !!wakeLock;
    window.skybusStatus = s;
    keepAwake(s.driving);
    if (Module.onSkybusStatus) Module.onSkybusStatus(s);
  };
  Module.skybusReadFile = function (path) { return FS.readFile(path, { encoding: 'utf8' }); };
  Module.skybusEnded = function (code) {
    if (Module.onSkybusEnded) Module.onSkybusEnded(code);
  };
})();
