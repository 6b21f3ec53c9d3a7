#include "files/live_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// How long a FIFO is given to find a reader, and how often it is looked at meanwhile.
constexpr int kReaderWaitMs = 5000;
constexpr int kReaderPollMs = 10;

bool isStream(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode); }

// Why `path` may not be written as a live file (empty when it may); *stream when it is a stream.
std::string refusal(const std::string& path, bool* stream) {
    *stream = false;
    if (path.empty()) return "no file name";
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (S_ISLNK(st.st_mode)) {
        // /dev/stdout and /dev/stderr are links to a pipe or a terminal; a link to a file would
        // have the writes land on whatever it points at.
        struct stat target {};
        *stream = ::stat(path.c_str(), &target) == 0 && isStream(target.st_mode);
        return *stream ? "" : "it is a symbolic link";
    }
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    *stream = isStream(st.st_mode);
    return *stream || S_ISREG(st.st_mode) ? "" : "it is not a regular file";
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

LiveFile::~LiveFile() {
    std::string ignored;
    close(&ignored);
}

bool LiveFile::open(const std::string& what, const std::string& path, Warn warn, std::string* error,
                    const Stopped& stopped) {
    std::string ignored;
    close(&ignored);
    what_ = what;
    path_ = path;
    warn_ = std::move(warn);
    failure_ = 0;
    whole_ = 0;
    const auto refuse = [&](const std::string& why) {
        *error = "cannot write " + what + " " + path + ": " + why;
        return false;
    };
    bool stream = false;
    if (const std::string why = refusal(path, &stream); !why.empty()) return refuse(why);
    // Never blocking in the open: a FIFO without a reader would hang the run there.
    const int flags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | (stream ? 0 : O_CREAT | O_TRUNC | O_NOFOLLOW);
    int fd = ::open(path.c_str(), flags, 0644);
    for (int waited = 0; fd < 0 && errno == ENXIO && waited < kReaderWaitMs && !(stopped && stopped());
         waited += kReaderPollMs) {
        ::usleep(kReaderPollMs * 1000);
        fd = ::open(path.c_str(), flags, 0644);
    }
    if (fd < 0) {
        const int err = errno;
        return refuse(err == ENXIO ? "no program reads it" : err == ELOOP ? "it is a symbolic link" : std::strerror(err));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (stream ? !isStream(st.st_mode) : !S_ISREG(st.st_mode))) {
        ::close(fd);
        return refuse("it changed while it was opened");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    regular_ = !stream;
    return true;
}

void LiveFile::fail(int err) {
    failure_ = err;
    if (warn_) warn_("cannot write " + what_ + " " + path_ + ": " + std::strerror(err));
}

bool LiveFile::writeLine(const std::string& line) {
    if (fd_ < 0 || failure_) return false;
    const std::string text = line + "\n";
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            // Part of the line went in before the disk refused the rest: the file keeps whole lines.
            if (regular_ && done > 0 && ::ftruncate(fd_, whole_) != 0) {
                // Then the cut line stays; the failure is said all the same.
            }
            fail(err);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    whole_ += static_cast<off_t>(text.size());
    return true;
}

bool LiveFile::close(std::string* error) {
    if (fd_ < 0) return true;
    const bool failed = failure_ != 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed && !failed) {
        *error = "cannot write " + what_ + " " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return !failed;
}
