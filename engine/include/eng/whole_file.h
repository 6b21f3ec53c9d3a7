// whole_file.h — files written whole or not at all: the one way the engine, its backends and the
// programs on it replace a file (saved pictures, screenshots, dumps, shared copies, a new store).
//
// A file is written to "NAME.tmp-XXXXXX" beside its name, flushed and synced, renamed into place
// and the folder synced: after a crash or a power cut the name holds the old file or the whole
// new one, never half of one, and a failed write leaves nothing behind. Unless told otherwise a
// name holding a symbolic link (the write would land wherever it points), a folder, a device or
// a FIFO (the write would hang) is refused and left as it is.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace eng {

// Empty when a whole-file write may take `path` (a new name or a regular file), else why not.
std::string wholeFileRefusal(const std::string& path);

struct WholeFileRules {
    bool refuseOddNames = true;  // a link, folder, device or FIFO under the name is refused
    bool replace = true;         // false: a name that exists by the commit is left alone and the commit fails
    bool sync = true;            // false: neither the file nor its folder is synced (the caller's later sync will)
};

// One file being written. Nothing appears under its name before commit() returns true.
class WholeFile {
public:
    WholeFile() = default;
    explicit WholeFile(WholeFileRules rules) : rules_(rules) {}
    ~WholeFile();  // an uncommitted file is removed
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Makes the temporary file; false with why not in *error ("it is a folder", "No space left
    // on device").
    bool open(const std::string& path, std::string* error);
    std::FILE* file() const { return file_; }
    // Where the bytes go until the commit, for writers that open files by name.
    const std::string& temporaryPath() const { return temp_; }
    // Flushes, syncs, renames into place and syncs the folder; false with why not in *error and
    // the temporary removed.
    bool commit(std::string* error);
    // Removes the temporary file.
    void discard();
    // The errno of the last failure (ENOSPC: the disk is full), 0 when none.
    int failure() const { return failure_; }

private:
    bool fail(int err, std::string* error);

    WholeFileRules rules_;
    std::string path_, temp_;
    std::FILE* file_ = nullptr;
    int failure_ = 0;
};

// Copies `from` to `to` as a whole file. False with *error ("cannot read FROM: why", "cannot
// write TO: why") and the write's errno in *err, when given, when it could not be copied;
// nothing is left under `to` then.
bool copyWholeFile(const std::string& from, const std::string& to, std::string* error, int* err = nullptr);

// Removes the temporary files of whole-file writes a stopped run left in `dir`: "NAME.tmp-XXXXXX"
// for a NAME starting with one of `names`, older than a minute (a younger one may be another
// running instance's). Nothing else is touched. The paths removed.
std::vector<std::string> removeStaleTemporaries(const std::string& dir, const std::vector<std::string>& names);

}  // namespace eng
