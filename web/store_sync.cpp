/*
 * Registers an SQLite VFS that leaves the file work to the default one, and has the page store a
 * copy after a sync or a synced delete in the store's folder. It has to be installed before the
 * store is opened, since a connection keeps the VFS it was opened with. xOpen pairs each file with
 * a real one, and the file methods reach that one through the pair. When the page cannot keep the
 * copy, SQLite gets an I/O error, so a commit does not pass as durable.
 */
#include "store_sync.h"

#include <emscripten.h>
#include <sqlite3.h>

#include <cstring>
#include <string>

namespace {

// A file opened through the shim: SQLite's own file object follows it in the same allocation.
struct alignas(8) SyncFile {
    // Must stay the first member: SQLite knows the file by a pointer to this part, and the methods
    // cast that pointer back to SyncFile.
    sqlite3_file base;
    sqlite3_file* real;
    bool inFolder;  // a file of the store's folder: its syncs reach the page's storage
};

// SQLite keeps a pointer to this object once it is registered, so it has to live as long as the
// program.
sqlite3_vfs gShim;
sqlite3_vfs* gReal = nullptr;
std::string gFolder;
std::string gPrefix;

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<SyncFile*>(f)->real; }

// Hands the store's files to the page, which returns once the browser's storage has them.
bool persist() {
    // Runs on the browser's main thread, whichever thread SQLite is working on, and waits for the
    // result. A page without persistStore yields 0, which counts as a failure.
    const int ok = MAIN_THREAD_EM_ASM_INT(
        {
            const host = Module.pageHost;
            return host && host.persistStore ? host.persistStore(UTF8ToString($0), UTF8ToString($1)) : 0;
        },
        gFolder.c_str(), gPrefix.c_str());
    return ok == 1;
}

int xClose(sqlite3_file* f) {
    // The real file may have no methods when there is nothing open behind it; then there is
    // nothing to close.
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), p, n, o); }
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    return real(f)->pMethods->xWrite(real(f), p, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); }
// SQLite syncs a file when what it wrote must survive: here that means the page's storage too.
int xSync(sqlite3_file* f, int flags) {
    // The real sync comes first, so the page is asked only once the file system has taken the
    // data. Its error is returned as it is, without a call to the page.
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    if (rc != SQLITE_OK || !reinterpret_cast<SyncFile*>(f)->inFolder) return rc;
    return persist() ? SQLITE_OK : SQLITE_IOERR_FSYNC;
}
int xFileSize(sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
int xFileControl(sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int i, int s, int e, void volatile** p) {
    return real(f)->pMethods->xShmMap(real(f), i, s, e, p);
}
int xShmLock(sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); }
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real(f)->pMethods->xFetch(real(f), o, n, p); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); }

// The leading 3 is the version of the method table: it tells SQLite that the shared-memory methods
// and xFetch and xUnfetch are present. The entries follow the order of the struct's fields.
const sqlite3_io_methods kMethods = {
    3,         xClose,      xRead,        xWrite,    xTruncate,   xSync,       xFileSize,
    xLock,     xUnlock,     xCheckReservedLock,      xFileControl, xSectorSize, xDeviceCharacteristics,
    xShmMap,   xShmLock,    xShmBarrier,  xShmUnmap, xFetch,      xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<SyncFile*>(f);
    // The real file starts right behind the SyncFile. The alignment rounds its size up to a
    // multiple of 8: with 4-byte pointers, 9 bytes of fields take 16, so the real file begins at
    // offset 16.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->real->pMethods = nullptr;
    // SQLite calls xClose after an open, even a failed one, if the methods are set. They stay null
    // until the real open has succeeded.
    f->pMethods = nullptr;
    const int rc = gReal->xOpen(gReal, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    // SQLite passes a null name for a temporary file, and a std::string cannot be built from null.
    const std::string path = name ? name : "";
    // Searching backwards from position 0 tests only the start of the path. The added slash keeps
    // lookalikes out: for /data, /data/settings.sqlite matches and /database/x does not.
    file->inFolder = path.rfind(gFolder + "/", 0) == 0;
    f->pMethods = &kMethods;
    return SQLITE_OK;
}

// A file deleted (a journal, a store set aside) must be gone from the page's storage too; SQLite
// syncs the folder after it when asked to.
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    const int rc = gReal->xDelete(gReal, name, syncDir);
    // persist() stands last so that it runs only when the delete worked, a folder sync was asked
    // for and the file lies in the store's folder.
    if (rc == SQLITE_OK && syncDir && std::string(name).rfind(gFolder + "/", 0) == 0 && !persist())
        return SQLITE_IOERR_DIR_FSYNC;
    return rc;
}
// From here on each call gets gReal in place of the VFS pointer SQLite passed, so the default VFS
// works on its own object.
int xAccess(sqlite3_vfs*, const char* n, int f, int* r) { return gReal->xAccess(gReal, n, f, r); }
int xFullPathname(sqlite3_vfs*, const char* n, int s, char* o) { return gReal->xFullPathname(gReal, n, s, o); }
void* xDlOpen(sqlite3_vfs*, const char* n) { return gReal->xDlOpen(gReal, n); }
void xDlError(sqlite3_vfs*, int n, char* m) { gReal->xDlError(gReal, n, m); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* s))(void) { return gReal->xDlSym(gReal, h, s); }
void xDlClose(sqlite3_vfs*, void* h) { gReal->xDlClose(gReal, h); }
int xRandomness(sqlite3_vfs*, int n, char* o) { return gReal->xRandomness(gReal, n, o); }
int xSleep(sqlite3_vfs*, int us) { return gReal->xSleep(gReal, us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return gReal->xCurrentTime(gReal, t); }
int xGetLastError(sqlite3_vfs*, int n, char* o) { return gReal->xGetLastError(gReal, n, o); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return gReal->xCurrentTimeInt64(gReal, t); }

}  // namespace

bool installStoreSync(const std::string& folder, const std::string& storeFile) {
    // A second call keeps the first folder and file. Without this check the lookup would find the
    // shim as the default, and its calls would go round to itself without end.
    if (gReal) return true;
    gReal = sqlite3_vfs_find(nullptr);
    if (!gReal) return false;
    gFolder = folder;
    gPrefix = storeFile;
    // The copy brings along the fields not set below, such as the longest path length.
    gShim = *gReal;
    gShim.zName = "moonlit-page-sync";
    // SQLite allocates this many bytes for each file, so it has to cover the wrapper and the real
    // file behind it.
    gShim.szOsFile = static_cast<int>(sizeof(SyncFile)) + gReal->szOsFile;
    gShim.pNext = nullptr;
    gShim.xOpen = xOpen;
    gShim.xDelete = xDelete;
    gShim.xAccess = xAccess;
    gShim.xFullPathname = xFullPathname;
    gShim.xDlOpen = xDlOpen;
    gShim.xDlError = xDlError;
    gShim.xDlSym = xDlSym;
    gShim.xDlClose = xDlClose;
    gShim.xRandomness = xRandomness;
    gShim.xSleep = xSleep;
    gShim.xCurrentTime = xCurrentTime;
    gShim.xGetLastError = xGetLastError;
    gShim.xCurrentTimeInt64 = xCurrentTimeInt64;
    // The 1 makes it the default VFS, so databases opened without naming one go through it.
    return sqlite3_vfs_register(&gShim, 1) == SQLITE_OK;
}
