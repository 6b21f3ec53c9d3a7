// live_file.h — outputs written as the run goes (the log, the trace, a recording): straight to
// their own names, a whole line at a time, so `tail -f` follows them and a run that crashes, is
// killed or loses its terminal leaves every line up to its end.
//
// A name is refused where writing it would go somewhere else or nowhere: a symbolic link to
// anything but a stream, a folder, a block device, a socket. A stream (a pipe, a FIFO, a
// terminal or another character device such as /dev/stderr or /dev/full, also through a link)
// is written as it is; a FIFO nobody reads yet is waited for a few seconds, then refused.
// The first write that fails is said once, through the warning given at the open; a regular
// file then keeps its whole lines only.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

class LiveFile {
public:
    using Warn = std::function<void(const std::string& message)>;
    using Stopped = std::function<bool()>;

    LiveFile() = default;
    ~LiveFile();
    LiveFile(const LiveFile&) = delete;
    LiveFile& operator=(const LiveFile&) = delete;

    // Opens `path` from its start; `what` names it in messages ("trace file"). False with *error
    // ("cannot write trace file PATH: why"). The wait for a FIFO's reader ends when `stopped`
    // says so.
    bool open(const std::string& what, const std::string& path, Warn warn, std::string* error,
              const Stopped& stopped = nullptr);
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Writes `line` and a newline; false once a write has failed (nothing more is written).
    bool writeLine(const std::string& line);
    // The errno of the first write that failed (EPIPE: the reader went away), 0 when none.
    int failure() const { return failure_; }
    // Closes it. False when a write failed (said then) or the close failed (*error).
    bool close(std::string* error);

private:
    void fail(int err);

    std::string what_, path_;
    Warn warn_;
    int fd_ = -1;
    bool regular_ = false;
    off_t whole_ = 0;  // bytes of whole lines written
    int failure_ = 0;
};

// True when `a` and `b` both name one existing file (whatever names lead there).
bool sameFile(const std::string& a, const std::string& b);
