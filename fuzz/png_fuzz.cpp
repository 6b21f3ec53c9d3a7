// png_fuzz.cpp — picture files as the engine's backends open them.
//
// The bytes become a file (an anonymous memory file, reached through /proc), which the null
// backend sizes from its PNG header and the SDL backend decodes twice: with SDL2_image (pictures
// read back in tests and tools) and with libpng as its renderer decodes every picture of the game
// for a texture. Any may refuse the file; none may crash.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<eng::sdl::PngDecode> jobs(1);
    jobs[0].bytes = &bytes;
    jobs[0].gutter = 2;
    if (eng::sdl::readPngSize(bytes, &jobs[0].width, &jobs[0].height)) {
        eng::sdl::DecodePool pool(1);
        eng::sdl::decodePngs(jobs, pool);
        const size_t want = static_cast<size_t>(jobs[0].width + 4) * static_cast<size_t>(jobs[0].height + 4);
        if (jobs[0].ok && jobs[0].argb.size() != want) __builtin_trap();
    }
    return 0;
}
