// files.cpp — resource reads through the running engine's file source, and the plain-file source.
#include "eng/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "internal.h"

namespace eng {

//------------------------------------------------------------------------------------------------
// Plain files
//------------------------------------------------------------------------------------------------
namespace {

// Reads a whole resource into memory through a replaceable source. readResource() picks the source
// installed for the running engine or, when there is none, the shared plain-file one, and passes
// the size limit kMaxResourceBytes along with the path. The plain-file source checks type and size
// before it allocates, then returns true only when every expected byte has arrived.
class PlainFileSource : public FileSource {
public:
    bool read(const std::string& path, size_t limit, std::string* bytes, std::string* error) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return fail(error, std::strerror(errno));
        struct stat st {};
        // A directory can be opened read-only too, so the type is checked here. Asking the open
        // descriptor, not the path, ties the check to the very file that is read below.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return fail(error, "not a file");
        }
        if (static_cast<unsigned long long>(st.st_size) > limit) {
            ::close(fd);
            return fail(error, "larger than " + std::to_string(limit) + " bytes");
        }
        bytes->resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // One read() may deliver only part of the file, so the loop continues from `got`.
        // Interrupted calls are repeated; an error or an early end, such as a file that shrank
        // after fstat, leaves `got` short.
        while (got < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ::close(fd);
        if (got != bytes->size()) return fail(error, "short read");
        return true;
    }

private:
    static bool fail(std::string* error, const std::string& why) {
        if (error) *error = why;
        return false;
    }
};

}  // namespace

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------
std::shared_ptr<FileSource> plainFileSource() {
    static const std::shared_ptr<FileSource> plain = std::make_shared<PlainFileSource>();
    return plain;
}

bool readResource(const std::string& path, std::string* bytes, std::string* error) {
    const std::shared_ptr<FileSource>& files = internal::fileSource();
    FileSource& source = files ? *files : *plainFileSource();
    std::string ignored;
    // The source is handed a non-null error pointer even when the caller passed none.
    return source.read(path, kMaxResourceBytes, bytes, error ? error : &ignored);
}

}  // namespace eng
