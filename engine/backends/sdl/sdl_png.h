// sdl_png.h — PNG files through SDL2_image: atomic writes and RGBA reads.
//
// Implements
//   [x] writing 8-bit RGBA pixels (optionally flipping rows) as a PNG with alpha
//   [x] atomic replace: written to "path.tmp-XXXXXX" in the same folder, flushed to disk, then
//       renamed over `path`, so a reader sees the old file or the whole new one, never half
//   [x] reading PNG pictures into tightly packed RGBA rows (top row first); the header is
//       checked before decoding, so a file that is not a PNG or claims more than
//       kMaxPictureSide pixels on a side is refused without a huge allocation
//   [x] decoding a list of pictures ahead on a thread of their own (DecodeAhead), handed to the
//       first loadPngSurface of each, so a program can decode its first screen's pictures while
//       the display and its driver start
// Lacks
//   [ ] colour profiles, gamma, 16-bit channels (pictures are plain 8-bit sRGB)
//   [ ] other picture formats (every picture of the game is a PNG)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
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

// While one lives, its pictures (full paths, read through the running engine's file source) are
// decoded on a thread of its own, in order, and the first loadPngSurface of each gets the decoded
// surface instead of decoding it again, waiting for it when it is being decoded right then. A
// picture not reached yet is decoded by the caller as ever, and one that failed is decoded
// again, so its error is said as ever. What nobody asked for is freed with it. One at a time;
// made after startEngine, gone before stopEngine.
class DecodeAhead {
public:
    explicit DecodeAhead(std::vector<std::string> paths);
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;
    // Waits until every picture of the list has been decoded or taken.
    void wait();

    struct Pictures;

private:
    std::shared_ptr<Pictures> pictures_;
    std::thread worker_;
};

}  // namespace eng::sdl
