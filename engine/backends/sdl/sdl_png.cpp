// sdl_png.cpp — PNG files through SDL2_image (see sdl_png.h).
#include "sdl_png.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eng/services.h"

namespace eng::sdl {

namespace {

// Writes the surface to a fresh temporary file beside `path`, then renames it over `path`.
bool writeSurfaceAtomically(SDL_Surface* surface, const std::string& path) {
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        logTag("sdl", "cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; a saved picture is an ordinary file for the user.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0644 & ~mask);

    FILE* file = fdopen(fd, "wb");
    if (!file) {
        logTag("sdl", "cannot write %s: %s", path.c_str(), std::strerror(errno));
        close(fd);
        unlink(temp.c_str());
        return false;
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
        logTag("sdl", "cannot write %s: %s", path.c_str(), reason.c_str());
    }
    return ok;
}

}  // namespace

bool savePng(const std::string& path, int width, int height, const uint8_t* rgba, int pitch,
             bool flipRows) {
    if (width <= 0 || height <= 0 || !rgba) {
        logTag("sdl", "cannot write %s: empty picture", path.c_str());
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        logTag("sdl", "cannot write %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const int from = flipRows ? height - 1 - y : y;
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                    rgba + static_cast<size_t>(from) * pitch, rowBytes);
    }
    const bool ok = writeSurfaceAtomically(surface, path);
    SDL_FreeSurface(surface);
    return ok;
}

bool savePng(const std::string& path, const Image& image) {
    return savePng(path, image.width, image.height, image.rgba.data(), image.width * 4, false);
}

bool loadImage(const std::string& path, Image* image, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return false;
    }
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

}  // namespace eng::sdl
