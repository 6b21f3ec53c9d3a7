// whole_file.cpp — files written whole or not at all (see eng/whole_file.h).
#include "eng/whole_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <system_error>

namespace eng {

namespace {

// makeTemporary puts this mark between the target's name and the random letters, and
// removeStaleTemporaries searches for the same mark, so both must go on using this constant.
constexpr const char* kTempMark = ".tmp-";
constexpr size_t kTempLetters = 6;
// Measured from the file's last modification; a younger temporary may belong to a writer that is
// still busy.
constexpr time_t kStaleSeconds = 60;
// What SQLite keeps beside a store being made under a temporary name.
constexpr const char* kJournalSuffixes[] = {"", "-wal", "-shm", "-journal"};

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/", where cutting at the slash would
// leave an empty name that cannot be opened.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

constexpr int kTemporaryNameTries = 16;

// Makes a new file "PATH.tmp-XXXXXX" of ours (O_EXCL) beside `path`, readable like any file the
// user makes (the umask applies, where mkstemp would make it private); -1 with errno when none
// could be made.
int makeTemporary(const std::string& path, std::string* name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int i = 0; i < kTemporaryNameTries; ++i) {
        std::string candidate = path + kTempMark;
        // sizeof counts the closing zero byte, hence the - 1: without it a name could get a zero
        // byte in the middle.
        for (size_t c = 0; c < kTempLetters; ++c) candidate += kLetters[random() % (sizeof kLetters - 1)];
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            *name = std::move(candidate);
            return fd;
        }
        // Only a name already taken is worth another try; a missing folder or a full disk would
        // fail the same way each time.
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// A rename changes the folder's entries, which an fsync of the file itself does not cover.
bool syncFolder(const std::string& path) {
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Gives `from` the name `to` unless something has it already; errno EEXIST then.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE)
    // The kernel checks and renames in one step, so no other process can take the name in between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two errors say the flag is not supported here, which leads to the hard link below.
    // Anything else, EEXIST included, is the final answer.
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system without it: a hard link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

// Returns the reason not to write at `path`, or an empty string when a regular file or nothing at
// all is there.
std::string wholeFileRefusal(const std::string& path) {
    if (path.empty()) return "no file name";
    struct stat st {};
    // lstat looks at a link itself; stat would follow it and the symbolic link test below could
    // not match.
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    return "";
}

WholeFile::~WholeFile() { discard(); }

// `err` comes in by value because discard() closes and unlinks, which may change errno. The result
// is always false, so callers can return it directly.
bool WholeFile::fail(int err, std::string* error) {
    failure_ = err;
    if (error) *error = std::strerror(err);
    discard();
    return false;
}

bool WholeFile::open(const std::string& path, std::string* error) {
    // Reopening an object drops a temporary that was not committed.
    discard();
    path_ = path;
    failure_ = 0;
    if (rules_.refuseOddNames) {
        if (const std::string why = wholeFileRefusal(path); !why.empty()) {
            failure_ = EINVAL;
            if (error) *error = why;
            return false;
        }
    }
    // The temporary lies in the target's own folder because rename cannot cross file systems.
    const int fd = makeTemporary(path, &temp_);
    if (fd < 0) return fail(errno, error);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        // Saved before close can overwrite it. temp_ is already set, so fail() also removes the
        // file.
        const int err = errno;
        ::close(fd);
        return fail(err, error);
    }
    return true;
}

bool WholeFile::commit(std::string* error) {
    if (!file_) return fail(EBADF, error);
    int err = 0;
    // ferror also catches an earlier fwrite that failed unnoticed by the caller; errno may be 0 by
    // then, hence EIO. The flush must come before fsync, which knows nothing of stdio's buffer.
    if (std::fflush(file_) != 0 || std::ferror(file_)) err = errno ? errno : EIO;
    if (!err && rules_.sync && ::fsync(::fileno(file_)) != 0) err = errno;
    // The stream is gone even when fclose fails, so file_ is cleared at once, or discard() would
    // close it again. An earlier error takes precedence.
    if (std::fclose(file_) != 0 && !err) err = errno;
    file_ = nullptr;
    if (err) return fail(err, error);
    // The name may have turned into something else while the file was written.
    if (rules_.refuseOddNames) {
        if (const std::string why = wholeFileRefusal(path_); !why.empty()) {
            discard();
            failure_ = EINVAL;
            if (error) *error = why;
            return false;
        }
    }
    // rename swaps the file in one step: a reader opening the path gets the old content or the
    // new, never a part.
    const bool renamed = rules_.replace ? ::rename(temp_.c_str(), path_.c_str()) == 0
                                        : renameWithoutReplacing(temp_, path_);
    if (!renamed) return fail(errno, error);
    // The temporary name is no longer ours; left set, discard() would unlink it later.
    temp_.clear();
    // The new name is only durable once its folder is.
    if (rules_.sync) syncFolder(path_);
    return true;
}

void WholeFile::discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

// `error` must not be null here. `err` stays 0 when reading fails and gets the errno only for a
// write failure, so a caller can tell the two apart.
bool copyWholeFile(const std::string& from, const std::string& to, std::string* error, int* err) {
    if (err) *err = 0;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = "cannot read " + from + ": " + std::strerror(errno);
        return false;
    }
    WholeFile out;
    std::string why;
    bool ok = out.open(to, &why);
    char buf[65536];
    ssize_t n = 0;
    while (ok && (n = ::read(in, buf, sizeof buf)) > 0) {
        // A short write leaves the stream's error flag set, so `ok` can stay true here: commit()
        // finds the flag and fails.
        if (std::fwrite(buf, 1, static_cast<size_t>(n), out.file()) != static_cast<size_t>(n)) break;
    }
    const int readErr = ok && n < 0 ? errno : 0;
    ::close(in);
    if (readErr) {
        *error = "cannot read " + from + ": " + std::strerror(readErr);
        return false;  // out removes its temporary
    }
    ok = ok && out.commit(&why);
    if (!ok) {
        *error = "cannot write " + to + ": " + why;
        if (err) *err = out.failure();
    }
    return ok;
}

// Sweeps one folder, without its subfolders, for leftovers whose target name starts with one of
// `names`, and returns the paths it removed. An error while listing ends the sweep early.
std::vector<std::string> removeStaleTemporaries(const std::string& dir, const std::vector<std::string>& names) {
    namespace fs = std::filesystem;
    std::vector<std::string> removed;
    std::error_code ec;
    const time_t now = std::time(nullptr);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        bool ours = false;
        // The target's own name may contain the mark, so each occurrence is tried. In
        // "a.tmp-b.tmp-Xy12Zq" the first leaves 12 characters, which fits no shape, and the second
        // leaves 6, which does.
        for (size_t at = name.find(kTempMark); at != std::string::npos && !ours; at = name.find(kTempMark, at + 1)) {
            const std::string base = name.substr(0, at);
            const std::string rest = name.substr(at + std::strlen(kTempMark));
            bool shaped = false;
            // "Xy12Zq-wal" fits: 10 characters are 6 letters plus the 4 of "-wal". The letters
            // themselves are not checked, only their number.
            for (const char* suffix : kJournalSuffixes) {
                shaped = shaped || (rest.size() == kTempLetters + std::strlen(suffix) &&
                                    rest.compare(kTempLetters, std::string::npos, suffix) == 0);
            }
            // A prefix test: "save" also covers "save2.db". An empty name would be a prefix of
            // everything, so it is skipped.
            for (const std::string& n : names) ours = ours || (shaped && !n.empty() && base.rfind(n, 0) == 0);
        }
        if (!ours) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A modification time in the future gives a negative age and also counts as young.
        if (now - st.st_mtime < kStaleSeconds) continue;
        if (::unlink(it->path().c_str()) == 0) removed.push_back(it->path().string());
    }
    return removed;
}

}  // namespace eng
