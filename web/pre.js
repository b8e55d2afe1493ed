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
// (database "skybus-saves": `files` name -> {size, blocks}, `blocks` name#index -> 16 KiB block).
// One writer owns the database: a dedicated Worker where the browser has workers, else the same
// code on the page. In the Worker neither a write nor the news that it is done waits for the
// game's frame, which on a slow device (or a GPU that is the CPU) is most of the page's time.
// Before main the writer reads the mirror back into the folder. After each commit of the store the
// game calls Module.skybusSyncSaves, which hands the writer, at once, the blocks of the folder's
// files that changed since the last hand-over; the writer writes all files of one hand-over in one
// transaction (the database holds the folder as it was at one commit, never half of one), one
// transaction at a time, in order; what arrives during a write goes into the next one together.
// The page being hidden or closed hands over what is left at once as well. Saves made by an
// earlier build of the game (the whole folder kept by emscripten's IDBFS in the database "/save")
// are read once where the mirror is still empty.
//
// The page reads the game's status from window.skybusStatus, with the saves' own figures:
// savesCopied (commits known to be in IndexedDB), savesPending, saveWriter ("worker" or "page"),
// and Module.skybusSaveLatencies (ms from a commit to the `complete` event of the transaction that
// holds it, on the writer's side; the last 200).
(function () {
  var FOLDER = '/save', BLOCK = 16384;

  // The writer. Self-contained (a Worker runs it from its source text): `post(message, transfer)`
  // answers the page; the returned function takes the page's messages, in order:
  //   {type: 'open'} -> {type: 'opened', files: {name: Uint8Array} or null where there is no database}
  //   {type: 'write', id, full, files: [[name, {size, blocks} or null]], blocks: [[key, Uint8Array or null]]}
  //     -> {type: 'written', ids, at} once durable, or {type: 'failed', ids, error}
  // `full`: the whole folder (the stores are emptied first); otherwise only what changed since the
  // write before. After a failed write the database may hold less than the page believes, so
  // writes that build on it fail too until a full one comes. `at` and the commit times are
  // milliseconds on the clock every page and worker of the origin share (timeOrigin + now()).
  function skybusSaveWriter(post) {
    var DB = 'skybus-saves', BLOCK = 16384;
    var db = null, busy = false, broken = false, queue = [];
    function log(text) { post({ type: 'log', text: 'skybus: ' + text }); }
    function open() {
      var req;
      try {
        if (typeof indexedDB === 'undefined') return post({ type: 'opened', files: null });
        req = indexedDB.open(DB, 1);
      } catch (e) { return post({ type: 'opened', files: null }); }
      req.onupgradeneeded = function () {
        req.result.createObjectStore('files');
        req.result.createObjectStore('blocks');
      };
      req.onsuccess = function () { db = req.result; readMirror(); };
      req.onerror = function () {
        log('the save database could not be opened: ' + req.error);
        post({ type: 'opened', files: null });
      };
    }
    // Every file of the mirror, put together from its blocks.
    function readMirror() {
      var files = {}, blocks = {}, out = {}, transfer = [];
      var tx = db.transaction(['files', 'blocks'], 'readonly');
      var each = function (store, into) {
        tx.objectStore(store).openCursor().onsuccess = function (e) {
          var c = e.target.result;
          if (!c) return;
          into[c.key] = c.value;
          c.continue();
        };
      };
      each('files', files);
      each('blocks', blocks);
      tx.oncomplete = function () {
        for (var name in files) {
          var f = files[name], data = new Uint8Array(f.size), whole = true;
          for (var i = 0; i < f.blocks && whole; i++) {
            var b = blocks[name + '#' + i];
            if (b) data.set(b.subarray(0, Math.min(b.length, f.size - i * BLOCK)), i * BLOCK);
            else whole = false;
          }
          if (!whole) { log('saved file ' + name + ' is missing a part; it is left out'); continue; }
          out[name] = data;
          transfer.push(data.buffer);
        }
        post({ type: 'opened', files: out }, transfer);
        next();
      };
      tx.onerror = function () {
        log('saved progress could not be read: ' + tx.error);
        post({ type: 'opened', files: {} });
        next();
      };
    }
    function now() { return performance.timeOrigin + performance.now(); }
    // Everything queued, as one transaction: from the last full write in it on (what came before
    // is in that one), later blocks and files over earlier ones.
    function next() {
      if (busy || !db || !queue.length) return;
      var batch = queue, ids = batch.map(function (w) { return w.id; });
      queue = [];
      var from = -1;
      for (var i = 0; i < batch.length; i++) if (batch[i].full) from = i;
      if (broken && from < 0) return post({ type: 'failed', ids: ids, error: 'an earlier write failed' });
      var blocks = new Map(), files = new Map();
      for (var j = Math.max(from, 0); j < batch.length; j++) {
        batch[j].blocks.forEach(function (b) { blocks.set(b[0], b[1]); });
        batch[j].files.forEach(function (f) { files.set(f[0], f[1]); });
      }
      if (from < 0 && !blocks.size && !files.size) return post({ type: 'written', ids: ids, at: now() });
      var tx;
      // "relaxed": complete once the browser has handed the write to the system, which keeps it
      // when the tab or the whole browser is killed; "strict" waits for the disk as well, which took
      // a median of 95 ms and up to 0.9 s per transaction on a busy machine.
      try { tx = db.transaction(['files', 'blocks'], 'readwrite', { durability: 'relaxed' }); } catch (e) {
        try { tx = db.transaction(['files', 'blocks'], 'readwrite'); } catch (e2) {
          broken = true;
          return post({ type: 'failed', ids: ids, error: String(e2) });
        }
      }
      busy = true;
      var fileStore = tx.objectStore('files'), blockStore = tx.objectStore('blocks');
      if (from >= 0) { fileStore.clear(); blockStore.clear(); }
      blocks.forEach(function (v, k) { if (v) blockStore.put(v, k); else blockStore.delete(k); });
      files.forEach(function (v, k) { if (v) fileStore.put(v, k); else fileStore.delete(k); });
      if (tx.commit) tx.commit(); // no need to wait for this task to end
      var ended = false;
      var end = function (ok) {
        if (ended) return;
        ended = true;
        busy = false;
        if (ok) {
          broken = false;
          post({ type: 'written', ids: ids, at: now() });
        } else {
          broken = true;
          post({ type: 'failed', ids: ids, error: String(tx.error) });
        }
        next();
      };
      tx.oncomplete = function () { end(true); };
      tx.onabort = tx.onerror = function () { end(false); };
    }
    return function (m) {
      if (m.type === 'open') open();
      else if (m.type === 'write') { queue.push(m); next(); }
    };
  }

  var writer = null;     // hands a message to the writer
  var writerKind = '';   // "worker" or "page"
  var ready = false;     // the mirror is read back and the writer takes writes
  var sent = {};         // file name -> [Uint8Array per block] as handed to the writer; null: unknown
  var unsent = [];       // commit times not yet handed over
  var inFlight = {};     // write id -> the commit times it carries
  var lastId = 0, lastFull = 0, retry = null;
  var opened = null;     // what to do with the files read back
  Module.skybusSavesCopied = 0;
  Module.skybusSaveLatencies = [];
  Module.skybusSaveErrors = 0;

  function clock() { return performance.timeOrigin + performance.now(); }

  function startWriter() {
    try {
      var source = '(function () { var take = (' + skybusSaveWriter.toString() + ')(function (m, t) { postMessage(m, t || []); });' +
        ' onmessage = function (e) { take(e.data); }; })();';
      var url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
      var w = new Worker(url);
      URL.revokeObjectURL(url);
      w.onmessage = function (e) { heard(e.data); };
      // A worker that cannot start (a browser that refuses blob workers): the page writes itself.
      w.onerror = function (e) {
        if (writerKind !== 'worker' || ready) { console.error('skybus: the save writer failed: ' + (e.message || e)); return; }
        e.preventDefault();
        w.terminate();
        onThePage();
      };
      writer = function (m) { w.postMessage(m); };
      writerKind = 'worker';
    } catch (e) {
      onThePage();
      return;
    }
    writer({ type: 'open' });
  }
  function onThePage() {
    // Answers come in a later task, as a worker's would, never inside the call that asked.
    var take = skybusSaveWriter(function (m) { Promise.resolve().then(function () { heard(m); }); });
    writer = take;
    writerKind = 'page';
    writer({ type: 'open' });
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
    // Four bytes at a time where both are aligned (the blocks are, at 16 KiB from their start).
    var i = 0;
    if (a.byteOffset % 4 === 0 && b.byteOffset % 4 === 0) {
      var n = a.length >> 2, x = new Int32Array(a.buffer, a.byteOffset, n), y = new Int32Array(b.buffer, b.byteOffset, n);
      for (; i < n; i++) if (x[i] !== y[i]) return false;
      i = n << 2;
    }
    for (; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  function blocksOf(data) {
    var list = [];
    for (var i = 0; i * BLOCK < data.length; i++) list.push(data.slice(i * BLOCK, Math.min(data.length, (i + 1) * BLOCK)));
    return list;
  }

  function sizeOf(list) {
    var s = 0;
    for (var i = 0; i < list.length; i++) s += list[i].length;
    return s;
  }

  // What changed in the folder since the last hand-over (all of it when `sent` is unknown).
  function changes() {
    var full = sent === null, was = sent || {}, now = folderNow(), next = {}, files = [], blocks = [];
    for (var name in now) {
      var data = now[name], old = was[name] || [], list = [];
      var count = Math.ceil(data.length / BLOCK);
      for (var i = 0; i < count; i++) {
        var part = data.subarray(i * BLOCK, Math.min(data.length, (i + 1) * BLOCK));
        if (same(old[i], part)) { list.push(old[i]); continue; }
        var copy = part.slice();
        blocks.push([name + '#' + i, copy]);
        list.push(copy);
      }
      for (var j = count; j < old.length; j++) blocks.push([name + '#' + j, null]);
      if (full || !was[name] || data.length !== sizeOf(old)) files.push([name, { size: data.length, blocks: count }]);
      next[name] = list;
    }
    for (var gone in was) {
      if (now[gone]) continue;
      files.push([gone, null]);
      for (var k = 0; k < was[gone].length; k++) blocks.push([gone + '#' + k, null]);
    }
    return { full: full, files: files, blocks: blocks, next: next };
  }

  // Hands what changed to the writer, with the commits it makes durable.
  function sync(commitTime) {
    if (commitTime !== undefined) unsent.push(commitTime);
    if (!ready) return;
    var c = changes();
    if (!c.full && !c.files.length && !c.blocks.length && !unsent.length) return;
    var id = ++lastId;
    inFlight[id] = unsent;
    unsent = [];
    sent = c.next;
    if (c.full) lastFull = id;
    // Copied, not moved: the page keeps its copy of every block to compare the next commit with.
    writer({ type: 'write', id: id, full: c.full, files: c.files, blocks: c.blocks });
  }

  function heard(m) {
    if (m.type === 'log') return console.error(m.text);
    if (m.type === 'opened') return opened(m.files);
    var commits = [];
    m.ids.forEach(function (id) {
      if (inFlight[id]) commits = commits.concat(inFlight[id]);
      delete inFlight[id];
    });
    if (m.type === 'written') {
      Module.skybusSavesCopied += commits.length;
      var took = commits.map(function (c) { return m.at - c; });
      took.forEach(function (t) {
        Module.skybusSaveLatencies.push(t);
        if (Module.skybusSaveLatencies.length > 200) Module.skybusSaveLatencies.shift();
      });
      // A watcher that may kill the browser any moment (the browser test) hears of them at once.
      if (took.length && typeof window.skybusOnSaved === 'function') window.skybusOnSaved(took);
      if (oldDatabase) dropOldDatabase();
      Module.skybusSaveErrors = 0;
      return;
    }
    // Not durable. A whole-folder write handed over after these holds them too; otherwise they go
    // with the next write, which sends the whole folder again.
    if (!Module.skybusSaveErrors) console.error('skybus: progress could not be saved to the browser: ' + m.error);
    Module.skybusSaveErrors++;
    if (inFlight[lastFull] && lastFull > Math.max.apply(null, m.ids)) {
      inFlight[lastFull] = inFlight[lastFull].concat(commits);
      return;
    }
    unsent = commits.concat(unsent);
    sent = null;
    if (!retry) retry = setTimeout(function () { retry = null; sync(); }, 500);
  }

  Module.skybusCommitTimes = []; // Date.now() of the last commits, for a test that kills the browser
  Module.skybusSyncSaves = function () {
    Module.skybusCommitTimes.push(Date.now());
    // A watcher (the browser test) hears of the commit at once, while the frame still runs.
    if (typeof window.skybusOnCommit === 'function') window.skybusOnCommit(Date.now());
    if (Module.skybusCommitTimes.length > 50) Module.skybusCommitTimes.shift();
    sync(clock());
  };
  Module.skybusSavesPending = function () {
    var n = unsent.length;
    for (var id in inFlight) n += inFlight[id].length;
    return n;
  };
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
    opened = function (files) {
      // A worker without IndexedDB (some browsers keep it from workers): the page tries itself.
      if (!files && writerKind === 'worker') return onThePage();
      opened = function () {};
      if (!files) {
        console.error('skybus: this browser keeps no saved progress (no IndexedDB); progress lasts until the page closes');
        return removeRunDependency('skybus-saves');
      }
      var start = function (found, mirrored) {
        Object.keys(found).forEach(function (name) {
          FS.writeFile(FOLDER + '/' + name, found[name]);
          if (mirrored) sent[name] = blocksOf(found[name]);
        });
        ready = true;
        if (unsent.length) sync();
        removeRunDependency('skybus-saves');
      };
      if (Object.keys(files).length) start(files, true);
      else readOldSaves(function (old) { start(old, false); });
    };
    startWriter();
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
    s.saveWriter = writerKind;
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
