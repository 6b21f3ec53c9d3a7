// page.js — the browser page around the game: it lays the canvas out, keeps the settings store
// in the browser's storage, answers the host's calls with cards of its own and tells the game
// when the tab is hidden, the WebGL context is lost or the back button is pressed.
//
// Query parameters (all optional) become the game's options: script=URL (a script played on
// fixed 1/60 s frames, then the run ends), seed=N, lang=CODE, banner=F, ads=always|never,
// verbose=1. A script run writes its trace, log and screenshots into /run in the game's file
// system; window.moonlit lets a test read them.
"use strict";

(function () {
  const Module = (window.Module = window.Module || {});
  const kDesignWidth = 768;
  const kDesignHeight = 1024;
  const kStoreDir = "/data";
  const kStoreDb = "moonlit-style-show";
  const kStoreLock = "moonlit-style-show-store";
  const kRunDir = "/run";
  // How long a sync waits for the browser's storage before it fails like a disk that did not
  // answer (the store tries again at its next flush).
  const kSyncWaitMs = 3000;

  const stage = document.getElementById("stage");
  const canvas = document.getElementById("canvas");  // SDL draws on #canvas
  const note = document.getElementById("note");
  const params = new URLSearchParams(location.search);

  // What a test (or a curious player in the console) can see of the run.
  const moonlit = (window.moonlit = {
    state: "loading",      // loading, waiting (another tab has the game), running, ended, failed
    exitStatus: null,      // a script run's status: 0 played to its end, 1 a command failed
    error: "",
    log: [],               // every line the game wrote
    firstFrameMs: null,    // from navigation start to the game's first frame
    marks: {},             // milliseconds from navigation start to each step of the start
    syncs: 0,              // store syncs that reached the browser's storage
    gameFrames: 0,         // game frames run so far
    holding: false,        // the game waits for resources still on their way
    inBackground: false,   // the game is in the background (the tab is hidden)
    contextLost: false,    // the canvas lost its WebGL context
    resourcesReady: false, // every resource is in
    readFile(path) {       // a file of the game's file system, base64
      const bytes = Module.FS.readFile(path);
      let s = "";
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(s);
    },
    listFiles(dir) { return Module.FS.readdir(dir).filter((n) => n !== "." && n !== ".."); },
  });

  function mark(name) { moonlit.marks[name] = Math.round(performance.now()); }
  function say(text) {
    note.textContent = text;
    note.hidden = !text;
  }
  function fail(text) {
    moonlit.state = "failed";
    moonlit.error = text;
    say(text);
  }

  // --- Layout: the largest 3:4 box in the window. SDL follows the canvas's CSS size with its
  // drawing buffer (at the screen's pixels) when the window resizes, after this has run. -----------
  function layout() {
    const w = window.innerWidth, h = window.innerHeight;
    const scale = Math.min(w / kDesignWidth, h / kDesignHeight);
    const cssW = Math.max(1, Math.floor(kDesignWidth * scale));
    const cssH = Math.max(1, Math.floor(kDesignHeight * scale));
    stage.style.width = cssW + "px";
    stage.style.height = cssH + "px";
    return [cssW, cssH];
  }
  window.addEventListener("resize", layout);

  // --- The settings store in IndexedDB ----------------------------------------------------------
  // The store's files (SQLite and its journal) are kept as one record each. They are read into
  // the game's file system before it starts; every sync SQLite makes copies them back through a
  // worker, and the sync returns only once IndexedDB has committed them (see store-worker.js).
  function openDb() {
    return new Promise((resolve, reject) => {
      const req = indexedDB.open(kStoreDb, 1);
      req.onupgradeneeded = () => req.result.createObjectStore("files");
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
  }
  async function loadStoreFiles() {
    try {
      const db = await openDb();
      const files = await new Promise((resolve, reject) => {
        const out = {};
        const tx = db.transaction("files", "readonly");
        const req = tx.objectStore("files").openCursor();
        req.onsuccess = () => {
          const c = req.result;
          if (!c) return resolve(out);
          out[c.key] = c.value;
          c.continue();
        };
        req.onerror = () => reject(req.error);
      });
      db.close();
      return files;
    } catch (e) {
      console.warn("settings store: cannot read the browser's storage:", e);
      moonlit.storageProblem = String(e);
      return {};
    }
  }

  // The worker that writes to IndexedDB while this thread waits for it: word 0 of `flag` is the
  // number of syncs asked for, word 1 the number done, word 2 the last one's result (1 ok).
  const flag = new Int32Array(new SharedArrayBuffer(12));
  let storeWorker = null;

  // Copies the store's files of `dir` whose names start with `prefix` (the journal's shared
  // memory index aside: SQLite remakes it) into IndexedDB, and drops records of files gone.
  // Every file goes every time: they are small, and a file system's times cannot tell two writes
  // in one millisecond apart. Returns 1 once committed, 0 when the browser's storage refused or
  // did not answer in time.
  function persistStore(dir, prefix) {
    if (!storeWorker) return 0;
    const FS = Module.FS;
    const changed = {};
    const present = [];
    for (const name of FS.readdir(dir)) {
      if (!name.startsWith(prefix) || name.endsWith("-shm")) continue;
      const path = dir + "/" + name;
      const st = FS.stat(path);
      if (!FS.isFile(st.mode)) continue;
      present.push(name);
      changed[name] = FS.readFile(path);  // a copy: the worker gets it, not our heap
    }
    const ticket = Atomics.add(flag, 0, 1) + 1;
    storeWorker.postMessage({ ticket, prefix, present, changed });
    // IndexedDB answers on the worker's thread, so this one may wait for it.
    const deadline = performance.now() + kSyncWaitMs;
    while (Atomics.load(flag, 1) < ticket) {
      if (performance.now() > deadline) {
        console.warn("settings store: the browser's storage did not answer in time");
        return 0;
      }
    }
    if (Atomics.load(flag, 2) !== 1) return 0;
    moonlit.syncs++;
    return 1;
  }

  // --- One tab at a time --------------------------------------------------------------------------
  // The file system's locks are no-ops in a page, so two tabs would each write their own copy of
  // the store over the other's. The tab holding the lock plays; another waits for it, says so,
  // and starts when the first is closed, reading the store as that one left it.
  function holdStoreLock() {
    if (!navigator.locks) return Promise.resolve();
    return new Promise((granted) => {
      navigator.locks.request(kStoreLock, { ifAvailable: true }, (lock) => {
        if (lock) {
          granted();
          return new Promise(() => {});  // held for the page's life
        }
        moonlit.state = "waiting";
        say("Moonlit Style Show is open in another tab. Close it to play here.");
        navigator.locks.request(kStoreLock, () => {
          granted();
          return new Promise(() => {});
        });
        return null;
      });
    });
  }

  // --- The host's cards -----------------------------------------------------------------------------
  const cards = document.getElementById("cards");
  const cardTitle = document.getElementById("card-title");
  const cardBody = document.getElementById("card-body");
  const cardButtons = document.getElementById("card-buttons");
  const toast = document.getElementById("toast");
  let toastTimer = 0;
  let videoTimer = 0;
  const kVideoSeconds = 5;
  // Where store pages lead; empty: the note alone. A build for a real store sets them.
  const kStorePages = { "rate": "", "more-games": "", "game1_link": "", "game2_link": "",
                        "game3_link": "", "game4_link": "" };

  function closeCard() {
    clearInterval(videoTimer);
    cards.hidden = true;
    cardButtons.textContent = "";
    canvas.focus();
  }
  function showCard(title, body, buttons) {
    closeCard();
    cardTitle.textContent = title;
    cardBody.textContent = body;
    for (const [label, action, quiet] of buttons) {
      const b = document.createElement("button");
      b.textContent = label;
      if (quiet) b.className = "quiet";
      b.addEventListener("click", () => { closeCard(); if (action) action(); });
      cardButtons.appendChild(b);
    }
    cards.hidden = false;
  }
  function showToast(text, link) {
    clearTimeout(toastTimer);
    toast.textContent = text;
    if (link) {
      toast.append(" ");
      const a = document.createElement("a");
      a.href = link;
      a.target = "_blank";
      a.rel = "noopener";
      a.textContent = "Open";
      toast.appendChild(a);
    }
    toast.hidden = false;
    toastTimer = setTimeout(() => { toast.hidden = true; }, link ? 6000 : 2500);
  }
  // Called by the game (web/page_show.cpp); `id` names the callback to answer.
  const host = (Module.pageHost = {
    showRewardedVideo(id) {
      let left = kVideoSeconds;
      showCard("Rewarded video", "The reward unlocks in " + left + " s", [["Skip", () => Module._web_answer(id, 0), true]]);
      videoTimer = setInterval(() => {
        left -= 1;
        if (left > 0) {
          cardBody.textContent = "The reward unlocks in " + left + " s";
          return;
        }
        closeCard();
        Module._web_answer(id, 1);
      }, 1000);
    },
    showAdvert(title) { showCard(title, "An advertisement would play here.", [["Close", null]]); },
    showQuestion(text, id) {
      showCard(text, "", [["Yes", () => Module._web_answer(id, 1)], ["No", () => Module._web_answer(id, 0), true]]);
    },
    showNote(text) { showToast(text, ""); },
    showStorePage(text, page) { showToast(text, kStorePages[page] || ""); },
    // The share: the saved photo as a download.
    sharePhoto(path, name) {
      try {
        const blob = new Blob([Module.FS.readFile(path)], { type: "image/png" });
        const a = document.createElement("a");
        a.href = URL.createObjectURL(blob);
        a.download = name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(a.href), 10000);
        return 1;
      } catch (e) {
        console.warn("share:", e);
        return 0;
      }
    },
    quit() {
      moonlit.state = "ended";
      stage.classList.add("ended");
      say("Thanks for playing! Reload the page to play again.");
    },
    persistStore,
    mark,
    scriptEnded(status, error) {
      moonlit.exitStatus = status;
      moonlit.error = error;
      moonlit.state = "ended";
    },
    // The game drew: the rest of the resources now, while the loading screen plays.
    firstFrame() {
      mark("first frame");
      document.addEventListener("visibilitychange", onVisibility);
      moonlit.firstFrameMs = performance.now();
      say("");
      loadScript("moonlit-rest.js", () => { restLoading = true; });
    },
    frameDone(frames, background) {
      moonlit.gameFrames = frames;
      moonlit.inBackground = !!background;
    },
    // The game waits for resources not in yet (a slow connection), or goes on.
    holding(waiting) {
      moonlit.holding = !!waiting;
      say(waiting ? "Loading pictures…" + (lastProgress ? " " + lastProgress : "") : "");
    },
  });

  // --- The platform's events --------------------------------------------------------------------
  // A hidden tab is the app in the background: SDL tells the game (its frames and clock stop, its
  // sounds hold), and the page lets the audio device rest too.
  let audioResting = false;
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  moonlit.audioState = () => (audioContext() ? audioContext().state : "none");
  // Listened to once the game runs, so SDL's own listener (which queues the event) comes first.
  function onVisibility() {
    const hidden = document.visibilityState === "hidden";
    if (hidden && moonlit.state === "running") Module._web_hidden();
    const ctx = audioContext();
    if (!ctx) return;
    if (hidden && ctx.state === "running") {
      audioResting = true;
      ctx.suspend();
    } else if (!hidden && audioResting) {
      audioResting = false;
      ctx.resume();
    }
  }
  // The browser's back button is the phone's back key: the page keeps one history entry ahead.
  window.addEventListener("popstate", () => {
    if (moonlit.state !== "running") return;
    history.pushState({ moonlit: true }, "");
    if (cards.hidden) Module._web_back();
  });
  canvas.addEventListener("webglcontextlost", (e) => {
    e.preventDefault();  // asks for the context back
    moonlit.contextLost = true;
    if (moonlit.state === "running") Module._web_context(0);
  });
  canvas.addEventListener("webglcontextrestored", () => {
    moonlit.contextLost = false;
    if (moonlit.state === "running") Module._web_context(1);
  });

  // --- Resources --------------------------------------------------------------------------------
  // Two packages: the launch's (moonlit-start) with the page, the rest after the first frame. A
  // package holds the run back while it loads; the rest is in once nothing holds it any more.
  let restLoading = false;
  let lastProgress = "";
  function loadScript(src, before) {
    if (before) before();
    const s = document.createElement("script");
    s.src = src;
    s.async = false;
    s.onerror = () => fail("Cannot load " + src);
    document.body.appendChild(s);
  }
  Module.monitorRunDependencies = (left) => {
    if (!restLoading || left !== 0) return;
    restLoading = false;
    moonlit.resourcesReady = true;
    Module._web_resources_ready();
  };
  // The packages' loaders report "... (loaded/total)".
  Module.setStatus = (text) => {
    const m = /\((\d+)\/(\d+)\)/.exec(text || "");
    lastProgress = m && +m[2] > 0 ? Math.floor((100 * +m[1]) / +m[2]) + " %" : "";
    if (moonlit.holding) host.holding(true);
  };

  // --- Start ----------------------------------------------------------------------------------------
  function gameArguments() {
    const args = [];
    const pass = { seed: "--seed", lang: "--lang", banner: "--banner", ads: "--ads" };
    for (const [key, flagName] of Object.entries(pass)) {
      if (params.has(key)) args.push(flagName, params.get(key));
    }
    if (params.get("verbose") === "1") args.push("--verbose");
    return args;
  }

  async function start() {
    if (!window.crossOriginIsolated) {
      fail("This page must be served cross-origin isolated (scripts/web-serve does).");
      return;
    }
    mark("page");
    await holdStoreLock();
    mark("lock");
    say("Loading Moonlit Style Show…");
    const [storeFiles, scriptText] = await Promise.all([
      loadStoreFiles(),
      params.has("script") ? fetch(params.get("script")).then((r) => {
        if (!r.ok) throw new Error("script " + params.get("script") + ": " + r.status);
        return r.text();
      }) : Promise.resolve(null),
    ]).catch((e) => { fail(String(e)); return [null, null]; });
    if (moonlit.state === "failed") return;
    mark("store read");

    storeWorker = new Worker("store-worker.js");
    storeWorker.postMessage({ flag: flag.buffer, db: kStoreDb });

    const args = gameArguments();
    const [cssW, cssH] = layout();
    args.push("--window", cssW + "x" + cssH);
    if (scriptText !== null) {
      args.push("--script", kRunDir + "/run.script", "--trace", kRunDir + "/trace.txt",
                "--log", kRunDir + "/log.txt");
    }
    Object.assign(Module, {
      canvas,
      arguments: args,
      print(line) { moonlit.log.push(line); console.log(line); },
      printErr(line) { moonlit.log.push(line); console.warn(line); },
      preRun: [() => {
        const FS = Module.FS;
        FS.mkdir(kStoreDir);
        for (const [name, bytes] of Object.entries(storeFiles)) FS.writeFile(kStoreDir + "/" + name, bytes);
        FS.mkdir(kRunDir);
        if (scriptText !== null) FS.writeFile(kRunDir + "/run.script", scriptText);
        FS.chdir(kRunDir);
      }],
      onRuntimeInitialized() { mark("runtime"); moonlit.state = "running"; },
      onAbort(what) { fail("The game stopped: " + what); },
    });
    history.pushState({ moonlit: true }, "");
    loadScript("moonlit-start.js");  // in order: the launch's resources first
    loadScript("moonlit.js");
  }

  start();
})();
