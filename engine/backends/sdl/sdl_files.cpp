// sdl_files.cpp — resource files through SDL_RWops (see sdl_files.h).
#include "sdl_files.h"

#include <SDL.h>

namespace eng::sdl {

namespace {

// Each read opens, sizes, fills and closes its stream within the one call, so the opener is all
// that is kept between reads.
class SdlFileSource : public FileSource {
public:
    explicit SdlFileSource(ResourceOpener open) : open_(std::move(open)) {}

    bool read(const std::string& path, size_t limit, std::string* bytes, std::string* error) override {
        SDL_RWops* rw = open_ ? open_(path) : SDL_RWFromFile(path.c_str(), "rb");
        if (!rw) return fail(error, SDL_GetError());
        const Sint64 size = SDL_RWsize(rw);
        // A negative size is SDL's error value, and the cast would make it a huge number. A file
        // of exactly `limit` bytes passes.
        if (size < 0 || static_cast<unsigned long long>(size) > limit) {
            SDL_RWclose(rw);
            return fail(error, size < 0 ? "size unknown" : "larger than " + std::to_string(limit) + " bytes");
        }
        bytes->resize(static_cast<size_t>(size));
        size_t got = 0;
        // SDL_RWread may give less than asked: 100 bytes arriving as 60 and 40 take two passes. An
        // empty file takes none and succeeds.
        while (got < bytes->size()) {
            const size_t n = SDL_RWread(rw, bytes->data() + got, 1, bytes->size() - got);
            if (n == 0) break;
            got += n;
        }
        SDL_RWclose(rw);
        if (got != bytes->size()) return fail(error, "short read");
        return true;
    }

private:
    static bool fail(std::string* error, const std::string& why) {
        // An opener can return null without setting an SDL error, leaving `why` empty.
        if (error) *error = why.empty() ? "cannot open" : why;
        return false;
    }
    ResourceOpener open_;
};

}  // namespace

std::shared_ptr<FileSource> fileSource(ResourceOpener open) {
    return std::make_shared<SdlFileSource>(std::move(open));
}

std::string platformWritableDir() {
#ifdef __ANDROID__
    const char* internal = SDL_AndroidGetInternalStoragePath();
    return internal ? internal : "";
#else
    char* pref = SDL_GetPrefPath("Moonlit", "moonlit_style_show");
    std::string dir = pref ? pref : "";
    // SDL_GetPrefPath's string is the caller's to free, hence the copy first.
    SDL_free(pref);
    return dir;
#endif
}

}  // namespace eng::sdl
