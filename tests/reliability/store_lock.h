// store_lock.h — another program holding the settings store under an exclusive lock: a child
// process with its own SQLite connection, which keeps the lock until it is let go.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace reliability {

class StoreLock {
public:
    // Takes the lock on the store at `path` (a store with its table) and returns once it holds it;
    // held() says whether it does.
    explicit StoreLock(const std::string& path) {
        int ready[2], go[2];
        // Not inherited by programs started later: they would keep the lock's go pipe open.
        if (pipe2(ready, O_CLOEXEC) != 0) return;
        if (pipe2(go, O_CLOEXEC) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(go[1]);
            sqlite3* db = nullptr;
            // An exclusive locking mode keeps the lock past the commit, readers shut out too.
            const bool locked = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                                sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                                 "UPDATE settings SET value = value WHERE 0; COMMIT",
                                             nullptr, nullptr, nullptr) == SQLITE_OK;
            const char answer = locked ? 'L' : 'F';
            if (write(ready[1], &answer, 1) != 1) _exit(3);
            char c;
            while (read(go[0], &c, 1) > 0) {
            }
            sqlite3_close(db);
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        go_ = go[1];
        char answer = 0;
        held_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'L';
        close(ready[0]);
    }
    ~StoreLock() { release(); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    bool held() const { return held_; }
    // Lets go of the lock and waits until the other program has ended.
    void release() {
        if (go_ >= 0) close(go_);
        go_ = -1;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
        held_ = false;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool held_ = false;
};

}  // namespace reliability
