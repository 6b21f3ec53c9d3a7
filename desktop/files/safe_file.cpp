/*
 * Writes files through a temporary neighbour, and clears away temporaries that were left behind.
 * An AtomicFile goes from open() through writes to file() and on to commit(); discard() is the
 * shared cleanup for a failed step, a reopened object and the destructor. A non-empty temp_ means
 * there is a temporary file to remove, and a non-null file_ means there is a stream to close.
 * copyFile() runs that sequence for a whole file, while removeStaleTemporaries() recognises
 * leftovers by the name pattern that open() builds.
 */
#include "files/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace safe_file {

namespace {

constexpr const char* kTempMark = ".tmp-";
constexpr size_t kTempSuffix = 6;  // mkstemp's XXXXXX
constexpr time_t kStaleSeconds = 60;

std::string reasonOf(int err) { return std::strerror(err); }

}  // namespace

std::string refusal(const std::string& path) {
    // lstat looks at the name itself, so a link is seen as a link and not as its target. Only
    // ENOENT counts as a free name; another error, such as a folder that may not be searched, is
    // returned as the reason.
    if (path.empty()) return "no file name";
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : reasonOf(errno);
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    return "";
}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open(const std::string& path, std::string* error) {
    discard();
    if (const std::string why = refusal(path); !why.empty()) {
        *error = "cannot write " + path + ": " + why;
        return false;
    }
    path_ = path;
    // The temporary sits in the same folder as the real name because rename cannot cross file
    // systems. mkstemp replaces the six X characters in place, so temp_ then holds the actual
    // name.
    temp_ = path + kTempMark + "XXXXXX";
    const int fd = ::mkstemp(temp_.data());
    if (fd < 0) {
        *error = "cannot write " + path + ": " + reasonOf(errno);
        // No file was made, so the name is forgotten before a later discard() could unlink it.
        temp_.clear();
        return false;
    }
    // mkstemp makes the file private; what we write for the user is an ordinary file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0644 & ~mask);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        *error = "cannot write " + path + ": " + reasonOf(errno);
        ::close(fd);
        discard();
        return false;
    }
    return true;
}

bool AtomicFile::commit(std::string* error) {
    if (!file_) {
        *error = "cannot write " + path_ + ": not open";
        return false;
    }
    // Holds the first failure; the later steps do not overwrite it. The order matters: fflush
    // moves the stream's buffer to the kernel, fsync moves that to the disk, and only then may the
    // rename expose the file.
    int err = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_)) err = errno ? errno : EIO;
    if (!err && ::fsync(::fileno(file_)) != 0) err = errno;
    // Runs even after an earlier failure, since the stream must be released either way. Clearing
    // file_ next keeps discard() from closing it twice.
    if (std::fclose(file_) != 0 && !err) err = errno;
    file_ = nullptr;
    if (!err && refusal(path_).empty() && ::rename(temp_.c_str(), path_.c_str()) != 0) err = errno;
    if (err) {
        *error = "cannot write " + path_ + ": " + reasonOf(err);
        discard();
        return false;
    }
    // The temporary name no longer belongs to this object, so the destructor must find nothing to
    // unlink.
    temp_.clear();
    return true;
}

void AtomicFile::discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool copyFile(const std::string& from, const std::string& to, std::string* error, bool* diskFull) {
    *diskFull = false;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = "cannot read " + from + ": " + reasonOf(errno);
        return false;
    }
    AtomicFile out;
    if (!out.open(to, error)) {
        *diskFull = error->find(reasonOf(ENOSPC)) != std::string::npos;
        ::close(in);
        return false;
    }
    char buf[65536];
    ssize_t n;
    while ((n = ::read(in, buf, sizeof buf)) > 0) {
        // A short write leaves the loop with n positive, so it is not taken for a read error; the
        // stream's error flag then makes commit() fail.
        if (std::fwrite(buf, 1, static_cast<size_t>(n), out.file()) != static_cast<size_t>(n)) break;
    }
    const int readErr = n < 0 ? errno : 0;
    ::close(in);
    if (readErr) {
        *error = "cannot read " + from + ": " + reasonOf(readErr);
        return false;  // out discards its temporary file
    }
    if (!out.commit(error)) {
        *diskFull = error->find(reasonOf(ENOSPC)) != std::string::npos;
        return false;
    }
    return true;
}

int removeStaleTemporaries(const std::string& dir, const std::string& prefix) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    const time_t now = std::time(nullptr);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t mark = name.rfind(kTempMark);
        // The name must end exactly six characters after the last mark and have something before
        // it. For "save.json.tmp-Ab12Cd" the mark is at 9 and the size is 9 + 5 + 6 = 20, so it
        // qualifies.
        if (mark == std::string::npos || mark == 0 || name.size() != mark + std::strlen(kTempMark) + kTempSuffix) continue;
        if (name.rfind(prefix, 0) != 0) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Age counts from the last modification: 59 seconds is kept, 60 is removed.
        if (now - st.st_mtime < kStaleSeconds) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace safe_file
