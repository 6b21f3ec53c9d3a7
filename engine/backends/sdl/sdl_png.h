// sdl_png.h — PNG files through SDL2_image, libpng and libdeflate: atomic writes, RGBA reads,
// texture decodes.
//
// Implements
//   [x] writing 8-bit RGBA pixels (optionally flipping rows) as a PNG with alpha
//   [x] atomic replace, as every whole file is written (eng/whole_file.h): a reader sees the old
//       file or the whole new one, never half; a link, folder, device or FIFO is not written
//   [x] reading PNG pictures into tightly packed RGBA rows (top row first); the header is
//       checked before decoding, so a file that is not a PNG or claims more than
//       kMaxPictureSide pixels on a side is refused without a huge allocation
//   [x] decoding a list of pictures ahead on a thread of their own (DecodeAhead), handed to the
//       first loadPngSurface of each, so a program can decode its first screen's pictures while
//       the display and its driver start
//   [x] decoding pictures for textures straight into 32-bit ARGB words, with a border of
//       repeated edge pixels when asked: plain 8-bit RGB and RGBA (every picture of the game)
//       inflated with libdeflate and unfiltered here, every other kind with libpng; a batch is
//       decoded on worker threads (each decode touches only its own file bytes and its own
//       pixel buffer) of a DecodePool, made once and kept
//   [x] lossless WebP in a PNG's place, told by its first bytes, wherever a PNG is read (header,
//       surface, texture decode), in builds with libwebp (MOONLIT_WEBP: the browser's, whose
//       packages carry the pictures so, and the desktop's where libwebp is installed)
// Lacks
//   [ ] colour profiles, gamma, 16-bit channels (pictures are plain 8-bit sRGB)
//   [ ] other picture formats (every picture of the game is a PNG; the browser's are WebP)
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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
// Rows of a picture for savePngRows, asked for top to bottom, once each: row y's width x 4 bytes
// of RGBA, valid until the next call; null when it cannot be had (nothing is written then).
using PngRows = std::function<const uint8_t*(int y)>;
// Writes a picture as a PNG with alpha, atomically, a row at a time as `rows` hands them out, so
// the picture need never be held whole. Fails as savePng does.
bool savePngRows(const std::string& path, int width, int height, const PngRows& rows,
                 std::string* error = nullptr);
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
    // Decodes nothing more: the picture being decoded now is finished, the rest are left to
    // whoever asks for them. Going, it stops first, so a run that ends early does not wait for
    // pictures nobody will ask for.
    void stop();

    struct Pictures;

private:
    std::shared_ptr<Pictures> pictures_;
    std::thread worker_;
};
// The surface a live DecodeAhead decoded for `path` (handed out once; the caller frees it),
// waiting while it is being decoded; null when there is none. loadPngSurface asks it first.
SDL_Surface* takePictureDecodedAhead(const std::string& path);

// The pixel size a PNG file's bytes (or a lossless WebP's, see above) claim in their header;
// false (and *error set) when they are not a picture this build reads or claim a size outside
// 1..kMaxPictureSide. Nothing is decoded.
bool readPngSize(const std::string& bytes, int* width, int* height, std::string* error = nullptr);

// Leaves new elements uninitialised: a pixel buffer is written whole by its decoder, and zeroing
// it first on the caller's thread was a pass over every picture's memory before the decoding.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using Pixels = std::vector<uint32_t, UninitialisedAllocator<uint32_t>>;

// One picture to decode for a texture: its file bytes in, ARGB8888 words out (straight alpha,
// rows top first, width + 2 x gutter words a row), the picture's edge pixels repeated `gutter`
// times around it.
struct PngDecode {
    const std::string* bytes = nullptr;
    SDL_Surface* ahead = nullptr;  // or the picture already decoded (DecodeAhead): copied, not decoded
    int width = 0, height = 0;  // from the header (readPngSize); the decode must match them
    int gutter = 0;
    Pixels argb;  // sized by the caller's thread before decoding (see decodePngs)
    bool ok = false;
    bool oneColour = false;  // decoded, and every pixel is the same word
    // Asked for: the smallest rectangle of the picture (gutter left out) holding every pixel
    // that is not fully transparent; w = 0 when there is none.
    bool findDrawnPart = false;
    struct Part {
        int x = 0, y = 0, w = 0, h = 0;
    } drawnPart;
    std::string error;
};
// Decodes one picture into its already sized buffer. Safe on any thread, one job per thread.
void decodePng(PngDecode& job);
// The drawn part of a decoded picture (see PngDecode::drawnPart).
PngDecode::Part findDrawnPart(const PngDecode& job);
// The two halves of decoding a job for a texture. First its buffer is sized (and a picture
// decoded ahead copied in), on the thread whose heap it should come from; then, on any thread,
// it is decoded, and whether it is of one colour and its drawn part (when asked) are found.
void prepareDecode(PngDecode& job);
void finishDecode(PngDecode& job);
// Threads that decode pictures, made once and kept for the pool's life. A browser gives a new
// thread its worker only between two of its frames, so threads started for every batch ran its
// workers dry inside one frame and the page hung; the desktop no longer starts threads for every
// slice of a screen's pictures either. Jobs start in the order given.
class DecodePool {
public:
    // Up to `threads` threads decode at once: the caller's and threads - 1 of the pool's. When
    // none can be made the caller decodes alone.
    explicit DecodePool(unsigned threads);
    // Waits for the jobs given to end, then for the threads.
    ~DecodePool();
    DecodePool(const DecodePool&) = delete;
    DecodePool& operator=(const DecodePool&) = delete;

    // Runs `job` on a pool thread (on the caller's when the pool has none); the future is ready
    // once it has run.
    std::future<void> run(std::function<void()> job);
    // Runs work(0) .. work(count - 1) on the caller's thread and the pool's, and returns once all
    // have run. Pool threads busy with other jobs do not hold it up.
    void forEach(size_t count, const std::function<void(size_t)>& work);
    // The caller's and the pool's threads.
    unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> jobs_;
    bool ending_ = false;
    std::vector<std::thread> workers_;
};

// Decodes every job on the pool's threads and the caller's, and returns when all are done.
// Buffers are sized here, on the caller's thread, so they come from its heap; pictures decoded
// ahead are copied in on it too.
void decodePngs(std::vector<PngDecode>& jobs, DecodePool& pool);

}  // namespace eng::sdl
