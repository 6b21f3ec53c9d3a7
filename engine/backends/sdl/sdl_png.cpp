// sdl_png.cpp — PNG files through SDL2_image (see sdl_png.h).
#include "sdl_png.h"

#include <SDL.h>
#include <SDL_image.h>
#include <libdeflate.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#if MOONLIT_WEBP
#include <webp/decode.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/whole_file.h"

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

// Writes a file through `write` as a whole file (eng/whole_file.h). On failure the reason goes
// to *error, or to the log when error is null.
template <class Write>
bool writeAtomically(const std::string& path, std::string* error, const Write& write) {
    const auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        else logTag("sdl", "cannot write %s: %s", path.c_str(), reason.c_str());
        return false;
    };
    WholeFile out;
    std::string reason;
    if (!out.open(path, &reason) || !write(out.file(), &reason) || !out.commit(&reason)) return fail(reason);
    return true;
}

}  // namespace

namespace {

struct PngWriteFailure {
    char message[200] = "";
};

void onPngWriteError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngWriteFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWriteWarning(png_structp, png_const_charp) {}

// Holds no object with a destructor: libpng leaves it by longjmp on an error.
bool writePngRows(FILE* file, int width, int height, const PngRows& rows, PngWriteFailure* failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, onPngWriteError, onPngWriteWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        std::snprintf(failure->message, sizeof failure->message, "out of memory");
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rows(y);
        if (!row) {
            std::snprintf(failure->message, sizeof failure->message, "row %d could not be had", y);
            png_destroy_write_struct(&png, &info);
            return false;
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool savePngRows(const std::string& path, int width, int height, const PngRows& rows, std::string* error) {
    if (width <= 0 || height <= 0 || !rows) {
        if (error) *error = "empty picture";
        else logTag("sdl", "cannot write %s: empty picture", path.c_str());
        return false;
    }
    return writeAtomically(path, error, [&](FILE* file, std::string* reason) {
        PngWriteFailure failure;
        const bool ok = writePngRows(file, width, height, rows, &failure);
        if (!ok) *reason = failure.message;
        return ok;
    });
}

bool savePng(const std::string& path, int width, int height, const uint8_t* rgba, int pitch,
             bool flipRows, std::string* error) {
    if (!rgba || pitch < width * 4) return savePngRows(path, 0, 0, nullptr, error);
    return savePngRows(path, width, height, [&](int y) {
        return rgba + static_cast<size_t>(flipRows ? height - 1 - y : y) * static_cast<size_t>(pitch);
    }, error);
}

bool savePng(const std::string& path, const Image& image) {
    return savePng(path, image.width, image.height, image.rgba.data(), image.width * 4, false);
}

SDL_Surface* loadPngSurface(const std::string& path, std::string* error) {
    if (SDL_Surface* ahead = takeDecodedAhead(path)) return ahead;
    return readPngFile(path, error);
}

namespace {

// A lossless WebP in a picture's place: the browser's packages carry the game's pictures so,
// under their own names (a quarter smaller than the best PNG of the same pixels).
bool isWebp(const std::string& bytes) {
    return bytes.size() >= 16 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

bool sizeInRange(uint32_t w, uint32_t h, std::string* error) {
    if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide) {
        if (error) *error = "picture size " + std::to_string(w) + " x " + std::to_string(h) + " out of range";
        return false;
    }
    return true;
}

#if MOONLIT_WEBP
// Decodes a WebP into `pixels` (rows `stride` bytes apart, the header's size): RGBA bytes, or
// the bytes of ARGB8888 words on this machine. False, with the reason, when it does not decode.
bool decodeWebp(const std::string& bytes, bool argbWords, uint8_t* pixels, int stride, int height, std::string* error) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t room = static_cast<size_t>(stride) * static_cast<size_t>(height);
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    const bool ok = argbWords ? WebPDecodeBGRAInto(data, bytes.size(), pixels, room, stride) != nullptr
                              : WebPDecodeRGBAInto(data, bytes.size(), pixels, room, stride) != nullptr;
#else
    const bool ok = argbWords ? WebPDecodeARGBInto(data, bytes.size(), pixels, room, stride) != nullptr
                              : WebPDecodeRGBAInto(data, bytes.size(), pixels, room, stride) != nullptr;
#endif
    if (!ok && error) *error = "broken WebP picture";
    return ok;
}
#endif

}  // namespace

bool readPngSize(const std::string& bytes, int* width, int* height, std::string* error) {
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
    if (isWebp(bytes)) {
#if MOONLIT_WEBP
        int w = 0, ht = 0;
        if (!WebPGetInfo(h, bytes.size(), &w, &ht)) {
            if (error) *error = "broken WebP header";
            return false;
        }
        if (!sizeInRange(static_cast<uint32_t>(w), static_cast<uint32_t>(ht), error)) return false;
        *width = w;
        *height = ht;
        return true;
#else
        if (error) *error = "a WebP picture, which this build does not read";
        return false;
#endif
    }
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 24 || std::memcmp(h, kSignature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) {
        if (error) *error = "not a PNG file";
        return false;
    }
    auto be32 = [&h](int at) {
        return (uint32_t{h[at]} << 24) | (uint32_t{h[at + 1]} << 16) | (uint32_t{h[at + 2]} << 8) | h[at + 3];
    };
    const uint32_t w = be32(16), ht = be32(20);
    if (!sizeInRange(w, ht, error)) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(ht);
    return true;
}

namespace {

SDL_Surface* readPngFile(const std::string& path, std::string* error) {
    // The header first: a broken file may claim any size, and the decoder makes (and clears)
    // a surface of that size before it finds out the pixels are not there.
    // Read through the engine's file source (SDL_RWops in this backend).
    std::string bytes, why;
    if (!readResource(path, &bytes, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    int w = 0, h = 0;
    if (!readPngSize(bytes, &w, &h, error)) return nullptr;
#if MOONLIT_WEBP
    if (isWebp(bytes)) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!surface) {
            if (error) *error = SDL_GetError();
            return nullptr;
        }
        if (!decodeWebp(bytes, false, static_cast<uint8_t*>(surface->pixels), surface->pitch, h, error)) {
            SDL_FreeSurface(surface);
            return nullptr;
        }
        return surface;
    }
#endif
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
    stop();
    wait();
}

void DecodeAhead::wait() {
    if (worker_.joinable()) worker_.join();
}

void DecodeAhead::stop() {
    std::lock_guard<std::mutex> lock(pictures_->mutex);
    for (Pictures::Picture& p : pictures_->list) {
        if (p.state == Pictures::State::Waiting) p.state = Pictures::State::Taken;
    }
}

SDL_Surface* takePictureDecodedAhead(const std::string& path) { return takeDecodedAhead(path); }

namespace {

// Fills a job's buffer from the surface decoded ahead for it, edge pixels repeated around.
void copyDecodedAhead(PngDecode& job) {
    job.ok = false;
    const int g = job.gutter, w = job.width, h = job.height, pw = w + 2 * g;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(job.ahead, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb || argb->w != w || argb->h != h || job.argb.size() != static_cast<size_t>(pw) * (h + 2 * g)) {
        job.error = argb ? "picture size differs from its header" : SDL_GetError();
        if (argb) SDL_FreeSurface(argb);
        return;
    }
    for (int y = 0; y < h + 2 * g; ++y) {
        const int sy = std::clamp(y - g, 0, h - 1);
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + sy * argb->pitch);
        uint32_t* out = job.argb.data() + static_cast<size_t>(y) * pw;
        for (int x = 0; x < pw; ++x) out[x] = row[std::clamp(x - g, 0, w - 1)];
    }
    SDL_FreeSurface(argb);
    job.ok = true;
}

}  // namespace

namespace {

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// Undoes one row's PNG filter in place; `prev` is the row above, unfiltered (zeros above the first).
bool unfilterRow(int filter, unsigned char* row, const unsigned char* prev, size_t bytes, size_t bpp) {
    switch (filter) {
        case 0: return true;
        case 1:
            for (size_t i = bpp; i < bytes; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - bpp]);
            return true;
        case 2:
            for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<unsigned char>(row[i] + prev[i]);
            return true;
        case 3:
            for (size_t i = 0; i < bytes; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                row[i] = static_cast<unsigned char>(row[i] + ((left + prev[i]) >> 1));
            }
            return true;
        case 4:
            for (size_t i = 0; i < bytes; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0, upLeft = i >= bpp ? prev[i - bpp] : 0;
                row[i] = static_cast<unsigned char>(row[i] + paeth(left, prev[i], upLeft));
            }
            return true;
        default: return false;
    }
}

// The game's own pictures are 8-bit RGB or RGBA, not interlaced, with nothing that asks for a
// colour change: those are inflated with libdeflate and unfiltered here, two to three times as
// fast as libpng (a full-screen background is most of a screen's first frame). False, with
// nothing decided, for anything else or anything wrong: libpng then decodes it, or says why not.
bool decodePlainPng(PngDecode& job) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* data = reinterpret_cast<const unsigned char*>(job.bytes->data());
    const size_t size = job.bytes->size();
    if (size < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return false;
    size_t channels = 0;
    std::string deflated;
    const unsigned char* idat = nullptr;
    size_t idatSize = 0, idatChunks = 0;
    bool ended = false;
    for (size_t at = 8; at + 12 <= size && !ended;) {
        const size_t length = bigEndian32(data + at);
        const unsigned char* type = data + at + 4;
        if (length > size - at - 12) return false;
        const unsigned char* body = type + 4;
        if (libdeflate_crc32(0, type, length + 4) != bigEndian32(body + length)) return false;
        const std::string_view name(reinterpret_cast<const char*>(type), 4);
        if (at == 8) {
            if (name != "IHDR" || length != 13) return false;
            const int depth = body[8], colour = body[9];
            if (static_cast<int>(bigEndian32(body)) != job.width || static_cast<int>(bigEndian32(body + 4)) != job.height)
                return false;
            if (depth != 8 || (colour != 2 && colour != 6) || body[10] != 0 || body[11] != 0 || body[12] != 0) return false;
            channels = colour == 6 ? 4 : 3;
        } else if (name == "IDAT") {
            if (idatChunks++ == 1) deflated.assign(reinterpret_cast<const char*>(idat), idatSize);
            if (idatChunks > 1) deflated.append(reinterpret_cast<const char*>(body), length);
            idat = body;
            idatSize = length;
        } else if (name == "IEND") {
            ended = true;
        } else if (name == "tRNS" || name == "gAMA" || name == "cHRM" || name == "iCCP" || name == "sBIT" ||
                   (type[0] & 0x20) == 0) {
            return false;  // a colour change, or a critical chunk this does not know: libpng's
        }
        at += length + 12;
    }
    if (!ended || channels == 0 || idatChunks == 0) return false;
    const size_t w = static_cast<size_t>(job.width), h = static_cast<size_t>(job.height), rowBytes = w * channels;
    const size_t rawSize = (rowBytes + 1) * h;
    const std::unique_ptr<unsigned char[]> raw(new unsigned char[rawSize]);  // written whole by the inflater
    thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater{
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor};
    if (!inflater) return false;
    const void* in = idatChunks > 1 ? static_cast<const void*>(deflated.data()) : idat;
    const size_t inSize = idatChunks > 1 ? deflated.size() : idatSize;
    if (libdeflate_zlib_decompress(inflater.get(), in, inSize, raw.get(), rawSize, nullptr) != LIBDEFLATE_SUCCESS)
        return false;
    // Each row unfiltered and turned into ARGB words while it is in the cache. A row with an
    // unknown filter leaves what was written unused (libpng then decodes the picture afresh).
    const size_t g = static_cast<size_t>(job.gutter), pw = w + 2 * g;
    const std::vector<unsigned char> zeros(rowBytes, 0);
    const unsigned char* prev = zeros.data();
    for (size_t y = 0; y < h; ++y) {
        unsigned char* filtered = raw.get() + y * (rowBytes + 1);
        if (!unfilterRow(filtered[0], filtered + 1, prev, rowBytes, channels)) return false;
        prev = filtered + 1;
        const unsigned char* row = filtered + 1;
        uint32_t* out = job.argb.data() + (y + g) * pw + g;
        if (channels == 4) {
            for (size_t x = 0; x < w; ++x, row += 4)
                out[x] = (uint32_t{row[3]} << 24) | (uint32_t{row[0]} << 16) | (uint32_t{row[1]} << 8) | row[2];
        } else {
            for (size_t x = 0; x < w; ++x, row += 3)
                out[x] = 0xff000000u | (uint32_t{row[0]} << 16) | (uint32_t{row[1]} << 8) | row[2];
        }
    }
    return true;
}

// Repeats the edge pixels outwards: filtering at the picture's border on an atlas page samples
// what clamping to the edge of a texture of its own would.
void fillGutter(PngDecode& job) {
    const int g = job.gutter, w = job.width, h = job.height, pw = w + 2 * g;
    if (g <= 0) return;
    for (int y = g; y < g + h; ++y) {
        uint32_t* row = job.argb.data() + static_cast<size_t>(y) * pw;
        std::fill(row, row + g, row[g]);
        std::fill(row + g + w, row + pw, row[g + w - 1]);
    }
    for (int y = 0; y < g; ++y) {
        std::copy_n(job.argb.data() + static_cast<size_t>(g) * pw, pw, job.argb.data() + static_cast<size_t>(y) * pw);
        std::copy_n(job.argb.data() + static_cast<size_t>(g + h - 1) * pw, pw,
                    job.argb.data() + static_cast<size_t>(g + h + y) * pw);
    }
}

}  // namespace

void decodePng(PngDecode& job) {
    job.ok = false;
    const int g = job.gutter, w = job.width, h = job.height, pw = w + 2 * g, ph = h + 2 * g;
    if (!job.bytes || w <= 0 || h <= 0 || g < 0 || job.argb.size() != static_cast<size_t>(pw) * ph) {
        job.error = "no room for the picture";
        return;
    }
    if (decodePlainPng(job)) {
        fillGutter(job);
        job.ok = true;
        return;
    }
#if MOONLIT_WEBP
    if (isWebp(*job.bytes)) {
        int webpW = 0, webpH = 0;
        if (!WebPGetInfo(reinterpret_cast<const uint8_t*>(job.bytes->data()), job.bytes->size(), &webpW, &webpH) ||
            webpW != w || webpH != h) {
            job.error = "picture size differs from its header";
            return;
        }
        auto* origin = reinterpret_cast<uint8_t*>(job.argb.data() + static_cast<size_t>(g) * pw + g);
        if (!decodeWebp(*job.bytes, true, origin, pw * 4, h, &job.error)) return;
        fillGutter(job);
        job.ok = true;
        return;
    }
#endif
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, job.bytes->data(), job.bytes->size())) {
        job.error = image.message;
        png_image_free(&image);
        return;
    }
    if (static_cast<int>(image.width) != w || static_cast<int>(image.height) != h) {
        job.error = "picture size differs from its header";
        png_image_free(&image);
        return;
    }
    // Bytes B, G, R, A on a little-endian machine (A, R, G, B on a big-endian one) are one ARGB8888
    // word each; 8-bit output keeps alpha straight, as SDL2_image does.
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    image.format = PNG_FORMAT_BGRA;
#else
    image.format = PNG_FORMAT_ARGB;
#endif
    uint32_t* origin = job.argb.data() + static_cast<size_t>(g) * pw + g;
    if (!png_image_finish_read(&image, nullptr, origin, pw * 4, nullptr)) {
        job.error = image.message;
        png_image_free(&image);
        return;
    }
    fillGutter(job);
    job.ok = true;
}

PngDecode::Part findDrawnPart(const PngDecode& job) {
    const int g = job.gutter, w = job.width, h = job.height, pw = w + 2 * g;
    if (w <= 0 || h <= 0 || job.argb.size() < static_cast<size_t>(pw) * (h + 2 * g)) return {};
    const auto row = [&](int y) { return job.argb.data() + static_cast<size_t>(y + g) * pw + g; };
    const auto drawn = [](uint32_t word) { return (word >> 24) != 0; };
    int top = 0;
    while (top < h && std::none_of(row(top), row(top) + w, drawn)) ++top;
    if (top == h) return {};
    int bottom = h - 1;
    while (std::none_of(row(bottom), row(bottom) + w, drawn)) --bottom;
    // Each row is looked at only outside the columns found so far.
    int left = w, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const uint32_t* r = row(y);
        for (int x = 0; x < left; ++x) {
            if (drawn(r[x])) {
                left = x;
                break;
            }
        }
        for (int x = w - 1; x > right; --x) {
            if (drawn(r[x])) {
                right = x;
                break;
            }
        }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

void prepareDecode(PngDecode& job) {
    const int pw = job.width + 2 * job.gutter, ph = job.height + 2 * job.gutter;
    job.argb.clear();
    if (job.width > 0 && job.height > 0 && job.gutter >= 0) job.argb.resize(static_cast<size_t>(pw) * ph);
    if (job.ahead) copyDecodedAhead(job);
}

void finishDecode(PngDecode& job) {
    if (!job.ahead) decodePng(job);
    // Almost every picture differs within its first pixels, so this costs next to nothing.
    job.oneColour = job.ok && std::all_of(job.argb.begin(), job.argb.end(), [&](uint32_t w) { return w == job.argb[0]; });
    if (job.ok && job.findDrawnPart) job.drawnPart = findDrawnPart(job);
}

//------------------------------------------------------------------------------------------------
// The decoding threads
//------------------------------------------------------------------------------------------------

DecodePool::DecodePool(unsigned threads) {
    for (unsigned i = 1; i < threads; ++i) {
        try {
            workers_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            break;  // the threads made so far do the work
        }
    }
}

DecodePool::~DecodePool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void DecodePool::serve() {
    for (;;) {
        std::packaged_task<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // ending, every job given has run
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

std::future<void> DecodePool::run(std::function<void()> job) {
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    if (workers_.empty()) {
        task();
        return done;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(task));
    }
    wake_.notify_one();
    return done;
}

void DecodePool::forEach(size_t count, const std::function<void(size_t)>& work) {
    // Shared with the helpers, which may start only after the caller is done (their turn came
    // behind other jobs): a helper that finds the batch closed leaves at once.
    struct Batch {
        std::mutex mutex;
        std::condition_variable idle;
        bool closed = false;
        int active = 0;
        std::atomic<size_t> next{0};
        size_t count = 0;
        const std::function<void(size_t)>* work = nullptr;
        void claim() {
            for (size_t i = next++; i < count; i = next++) (*work)(i);
        }
    };
    auto batch = std::make_shared<Batch>();
    batch->count = count;
    batch->work = &work;
    const size_t helpers = std::min<size_t>(workers_.size(), count > 0 ? count - 1 : 0);
    for (size_t i = 0; i < helpers; ++i) {
        run([batch] {
            {
                std::lock_guard<std::mutex> lock(batch->mutex);
                if (batch->closed) return;
                ++batch->active;
            }
            batch->claim();
            std::lock_guard<std::mutex> lock(batch->mutex);
            if (--batch->active == 0) batch->idle.notify_all();
        });
    }
    batch->claim();
    std::unique_lock<std::mutex> lock(batch->mutex);
    batch->closed = true;
    batch->idle.wait(lock, [&batch] { return batch->active == 0; });
}

void decodePngs(std::vector<PngDecode>& jobs, DecodePool& pool) {
    if (jobs.empty()) return;
    for (PngDecode& job : jobs) prepareDecode(job);
    pool.forEach(jobs.size(), [&jobs](size_t i) { finishDecode(jobs[i]); });
}

}  // namespace eng::sdl
