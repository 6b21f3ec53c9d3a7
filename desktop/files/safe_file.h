// safe_file.h — files the desktop program writes for the user, never half-written under their
// real name.
//
// A file is written to "NAME.tmp-XXXXXX" beside its real name, flushed to disk and renamed over
// it; a write that fails removes the temporary file and says why. Only a regular file or a new
// name is ever replaced: a symbolic link, a device or a FIFO under the name is refused.
#pragma once

#include <cstdio>
#include <string>

namespace safe_file {

// Empty when `path` may be written (a new name or a regular file), else why not.
std::string refusal(const std::string& path);

// One file being written. Nothing appears under the real name before commit() returns true.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // an uncommitted file is discarded
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; false with *error ("cannot write PATH: reason").
    bool open(const std::string& path, std::string* error);
    std::FILE* file() const { return file_; }
    // Flushes, syncs and renames over the real name; false with *error, the temporary removed.
    bool commit(std::string* error);
    // Removes the temporary file.
    void discard();

private:
    std::string path_, temp_;
    std::FILE* file_ = nullptr;
};

// Copies `from` to the new name `to` through a temporary file. False with *error, and *diskFull
// when the disk had no room; nothing is left under `to` then.
bool copyFile(const std::string& from, const std::string& to, std::string* error, bool* diskFull);

// Removes temporary files of ours ("*.tmp-XXXXXX", starting with `prefix` when one is given) in
// `dir` older than a minute: what a killed run left behind, not what another running instance
// is writing. The count removed.
int removeStaleTemporaries(const std::string& dir, const std::string& prefix = "");

}  // namespace safe_file
