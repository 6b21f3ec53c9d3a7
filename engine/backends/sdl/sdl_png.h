// sdl_png.h — PNG files through SDL2_image: atomic writes and RGBA reads.
//
// Implements
//   [x] writing 8-bit RGBA pixels (optionally flipping rows) as a PNG with alpha
//   [x] atomic replace: written to "path.tmp-XXXXXX" in the same folder, flushed to disk, then
//       renamed over `path`, so a reader sees the old file or the whole new one, never half
//   [x] reading PNG pictures into tightly packed RGBA rows (top row first); the header is
//       checked before decoding, so a file that is not a PNG or claims more than
//       kMaxPictureSide pixels on a side is refused without a huge allocation
// Lacks
//   [ ] colour profiles, gamma, 16-bit channels (pictures are plain 8-bit sRGB)
//   [ ] other picture formats (every picture of the game is a PNG)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace eng::sdl {

// Largest picture side we decode; the game's pictures are well under it.
inline constexpr uint32_t kMaxPictureSide = 8192;

// Tightly packed 8-bit RGBA pixels, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // Pointer to the pixel at (x, y), y counted from the top.
    uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Writes RGBA rows (`pitch` bytes apart) as a PNG with alpha, atomically. With flipRows the last
// row in memory becomes the top of the picture. False when it could not be written, with the
// reason in *error, or logged when error is null.
bool savePng(const std::string& path, int width, int height, const uint8_t* rgba, int pitch,
             bool flipRows, std::string* error = nullptr);
// Same for an Image.
bool savePng(const std::string& path, const Image& image);
// Decodes a PNG file into a new surface (the caller frees it); null, with *error, when the file
// is missing, not a PNG, too large or broken.
SDL_Surface* loadPngSurface(const std::string& path, std::string* error = nullptr);
// Reads a PNG file into RGBA. False (and *error set) when it cannot be decoded.
bool loadImage(const std::string& path, Image* image, std::string* error = nullptr);

}  // namespace eng::sdl
