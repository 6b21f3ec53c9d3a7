// store_sync.h — the settings store kept in the browser's storage, durable when a flush returns.
//
// A page's file system lives in memory. SQLite syncs a file when what it wrote must survive
// (every flush's commit, with the store's full synchronous writes); a small VFS over SQLite's own
// makes each sync of a file in the store's folder also copy the store's files into the page's
// storage (IndexedDB, through page.js), returning only once they are committed there. A sync the
// page's storage refuses fails like a disk's, so the flush reports it and the next one tries again.
#pragma once

#include <string>

// Makes the shim SQLite's default VFS, for files in `folder` whose names start with `storeFile`.
// False when SQLite has no VFS to wrap.
bool installStoreSync(const std::string& folder, const std::string& storeFile);
