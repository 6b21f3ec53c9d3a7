// sdl_png.cpp — PNG files through SDL2_image (see sdl_png.h).
#include "sdl_png.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "eng/files.h"
#include "eng/services.h"

namespace eng::sdl {

// The pictures of a DecodeAhead and what became of each; shared with its worker thread.
struct DecodeAhead::Pictures {
    enum class State { Waiting, Decoding, Decoded, Taken };
    struct Picture {
        std::string path;
        State state = State::Waiting;
        SDL_Surface* surface = nullptr;
    };
    std::mutex mutex;
    std::condition_variable decoded;
    std::vector<Picture> list;

    ~Pictures() {
        for (Picture& p : list) SDL_FreeSurface(p.surface);
    }
};

namespace {

SDL_Surface* readPngFile(const std::string& path, std::string* error);

// The DecodeAhead alive now, if any.
std::mutex gAheadMutex;
std::shared_ptr<DecodeAhead::Pictures> gAhead;

// The decoded picture at `path` from the live DecodeAhead, waiting while it is being decoded;
// null when there is none (not on the list, not reached yet, taken already, or it failed).
SDL_Surface* takeDecodedAhead(const std::string& path) {
    std::shared_ptr<DecodeAhead::Pictures> ahead;
    {
        std::lock_guard<std::mutex> lock(gAheadMutex);
        ahead = gAhead;
    }
    if (!ahead) return nullptr;
    using State = DecodeAhead::Pictures::State;
    std::unique_lock<std::mutex> lock(ahead->mutex);
    for (auto& p : ahead->list) {
        if (p.path != path || p.state == State::Taken) continue;
        ahead->decoded.wait(lock, [&p] { return p.state != State::Decoding; });
        // Not reached yet: the caller decodes it now, and the worker leaves it.
        SDL_Surface* surface = p.state == State::Decoded ? p.surface : nullptr;
        p.state = State::Taken;
        p.surface = nullptr;
        return surface;
    }
    return nullptr;
}

// Writes the surface to a fresh temporary file beside `path`, then renames it over `path`. On
// failure the reason goes to *error, or to the log when error is null.
bool writeSurfaceAtomically(SDL_Surface* surface, const std::string& path, std::string* error) {
    const auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        else logTag("sdl", "cannot write %s: %s", path.c_str(), reason.c_str());
        return false;
    };
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return fail(std::strerror(errno));
    // mkstemp makes the file private; a saved picture is an ordinary file for the user.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0644 & ~mask);

    FILE* file = fdopen(fd, "wb");
    if (!file) {
        const std::string reason = std::strerror(errno);
        close(fd);
        unlink(temp.c_str());
        return fail(reason);
    }
    SDL_RWops* rw = SDL_RWFromFP(file, SDL_FALSE);
    bool ok = rw && IMG_SavePNG_RW(surface, rw, 1) == 0;
    std::string reason = ok ? "" : SDL_GetError();
    if (std::fflush(file) != 0 || std::ferror(file)) {
        if (ok) reason = std::strerror(errno);
        ok = false;
    }
    if (std::fclose(file) != 0) {
        if (ok) reason = std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        return fail(reason);
    }
    return true;
}

}  // namespace

bool savePng(const std::string& path, int width, int height, const uint8_t* rgba, int pitch,
             bool flipRows, std::string* error) {
    const auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        else logTag("sdl", "cannot write %s: %s", path.c_str(), reason.c_str());
        return false;
    };
    if (width <= 0 || height <= 0 || !rgba) return fail("empty picture");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return fail(SDL_GetError());
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const int from = flipRows ? height - 1 - y : y;
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                    rgba + static_cast<size_t>(from) * pitch, rowBytes);
    }
    const bool ok = writeSurfaceAtomically(surface, path, error);
    SDL_FreeSurface(surface);
    return ok;
}

bool savePng(const std::string& path, const Image& image) {
    return savePng(path, image.width, image.height, image.rgba.data(), image.width * 4, false);
}

SDL_Surface* loadPngSurface(const std::string& path, std::string* error) {
    if (SDL_Surface* ahead = takeDecodedAhead(path)) return ahead;
    return readPngFile(path, error);
}

namespace {

SDL_Surface* readPngFile(const std::string& path, std::string* error) {
    // The header first: a broken file may claim any size, and the decoder makes (and clears)
    // a surface of that size before it finds out the pixels are not there.
    // Read through the engine's file source (SDL_RWops in this backend).
    std::string bytes, why;
    const bool read = readResource(path, &bytes, &why);
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!read || bytes.size() < 24 || std::memcmp(h, kSignature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) {
        if (error) *error = read ? "not a PNG file" : why;
        return nullptr;
    }
    auto be32 = [&h](int at) {
        return (uint32_t{h[at]} << 24) | (uint32_t{h[at + 1]} << 16) | (uint32_t{h[at + 2]} << 8) | h[at + 3];
    };
    const uint32_t w = be32(16), ht = be32(20);
    if (w == 0 || ht == 0 || w > kMaxPictureSide || ht > kMaxPictureSide) {
        if (error) *error = "picture size " + std::to_string(w) + " x " + std::to_string(ht) + " out of range";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = rw ? IMG_LoadPNG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!surface && error) *error = IMG_GetError();
    return surface;
}

}  // namespace

bool loadImage(const std::string& path, Image* image, std::string* error) {
    SDL_Surface* loaded = loadPngSurface(path, error);
    if (!loaded) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return false;
    }
    image->width = rgba->w;
    image->height = rgba->h;
    image->rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(image->at(0, y), static_cast<uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return true;
}

//------------------------------------------------------------------------------------------------
// Decoding ahead
//------------------------------------------------------------------------------------------------

DecodeAhead::DecodeAhead(std::vector<std::string> paths) : pictures_(std::make_shared<Pictures>()) {
    for (std::string& path : paths) pictures_->list.push_back({std::move(path)});
    // The decoder's one-time start, here rather than raced by two threads' first pictures.
    IMG_Init(IMG_INIT_PNG);
    {
        std::lock_guard<std::mutex> lock(gAheadMutex);
        gAhead = pictures_;
    }
    worker_ = std::thread([pictures = pictures_] {
        using State = Pictures::State;
        for (size_t i = 0;; ++i) {
            std::string path;
            {
                std::lock_guard<std::mutex> lock(pictures->mutex);
                while (i < pictures->list.size() && pictures->list[i].state != State::Waiting) ++i;
                if (i == pictures->list.size()) return;
                pictures->list[i].state = State::Decoding;
                path = pictures->list[i].path;
            }
            SDL_Surface* surface = readPngFile(path, nullptr);
            {
                std::lock_guard<std::mutex> lock(pictures->mutex);
                pictures->list[i].surface = surface;
                pictures->list[i].state = surface ? State::Decoded : State::Taken;
            }
            pictures->decoded.notify_all();
        }
    });
}

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard<std::mutex> lock(gAheadMutex);
        if (gAhead == pictures_) gAhead.reset();
    }
    wait();
}

void DecodeAhead::wait() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace eng::sdl
