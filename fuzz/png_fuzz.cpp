// png_fuzz.cpp — picture files as the engine's backends open them.
//
// The bytes become a file (an anonymous memory file, reached through /proc), which the null
// backend sizes from its PNG header and the SDL backend decodes with SDL2_image, the same call
// its renderer makes for every picture of the game. Either may refuse the file; neither may crash.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "null_backend.h"
#include "sdl_png.h"

namespace {
int memoryFile() {
    static const int fd = memfd_create("picture", 0);
    return fd;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    eng::NullRenderBackend null;
    eng::Size pixels;
    if (const uint32_t id = null.loadTexture(path, &pixels)) {
        if (!(pixels.width >= 1 && pixels.height >= 1)) __builtin_trap();
        null.destroyTexture(id);
    }

    eng::sdl::Image image;
    std::string error;
    if (eng::sdl::loadImage(path, &image, &error)) {
        if (image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) __builtin_trap();
    }
    return 0;
}
