// store-worker.js — writes the settings store's files into IndexedDB for the page's thread,
// which waits on a shared flag until the write is committed (strict durability: on disk).
//
// Messages: {flag, db} first (the shared Int32Array's buffer and the database name), then
// {ticket, prefix, present, changed}: the files given are written, records under `prefix` not in
// `present` dropped, all in one transaction. Word 1 of the flag becomes `ticket` when done and
// word 2 says how it went (1 committed, 0 failed).
"use strict";

let flag = null;
let dbName = "";
let db = null;
const queue = [];
let busy = false;

function openDb() {
  if (db) return Promise.resolve(db);
  return new Promise((resolve, reject) => {
    const req = indexedDB.open(dbName, 1);
    req.onupgradeneeded = () => req.result.createObjectStore("files");
    req.onsuccess = () => { db = req.result; db.onclose = () => { db = null; }; resolve(db); };
    req.onerror = () => reject(req.error);
  });
}

function write(job) {
  return openDb().then((d) => new Promise((resolve) => {
    const tx = d.transaction("files", "readwrite", { durability: "strict" });
    const files = tx.objectStore("files");
    for (const [name, bytes] of Object.entries(job.changed)) files.put(bytes, name);
    const keep = new Set(job.present);
    const req = files.getAllKeys();
    req.onsuccess = () => {
      for (const key of req.result) {
        if (typeof key === "string" && key.startsWith(job.prefix) && !keep.has(key)) files.delete(key);
      }
    };
    tx.oncomplete = () => resolve(1);
    tx.onerror = () => resolve(0);
    tx.onabort = () => resolve(0);
  })).catch(() => 0);
}

function finish(ticket, result) {
  Atomics.store(flag, 2, result);
  Atomics.store(flag, 1, ticket);
  Atomics.notify(flag, 1);
}

// One transaction at a time, in the order asked.
async function drain() {
  if (busy) return;
  busy = true;
  while (queue.length) {
    const job = queue.shift();
    finish(job.ticket, await write(job));
  }
  busy = false;
}

onmessage = (e) => {
  const m = e.data;
  if (m.flag) {
    flag = new Int32Array(m.flag);
    dbName = m.db;
    return;
  }
  queue.push(m);
  drain();
};
