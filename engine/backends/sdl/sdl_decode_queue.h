// sdl_decode_queue.h — pictures whose files are read but whose pixels are not decoded yet, and
// when and where they are decoded.
//
// The renderer's texture table (sdl_textures) adds a picture when it is loaded and gets each
// back decoded, through the two functions it gives: one makes an atlas page wanted by a slot,
// one makes the picture's texture from its pixels. The decoding itself is sdl_png's.
//
// Implements
//   [x] decoding threads of the queue's own (a DecodePool of up to kThreads, no more than the
//       machine has), made with it and kept: none is started per slice or per picture
//   [x] every picture now (decodeAll): placed on the atlas as one batch, then decoded in slices
//       of about kSliceBytes of pixels, each slice on the decoding threads and this one, made
//       into textures on this thread (the GL context's) and freed before the next, so a screen's
//       pictures are never all held twice
//   [x] one picture now, when it is about to be drawn (decodeNow)
//   [x] pictures loaded ahead of a screen, a slice a call (decodeSome): every pending picture is
//       placed at the first call, so they pack as one batch would; then each call starts about
//       so many bytes more, each a job of the decoding threads (a new atlas page counts as its
//       size), and makes the textures of those started kAheadCalls calls before, waiting if
//       need be
//   [x] no thread to be had: decoded on this one
// Lacks
//   [ ] cancelling a decode under way: a picture dropped while decoding waits for its thread
//   [ ] priorities: pictures are decoded in the order they were loaded
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "atlas.h"
#include "sdl_png.h"

struct SDL_Surface;

namespace eng::sdl {

// A picture loaded whose pixels are not decoded yet.
struct PendingPicture {
    uint32_t id = 0;         // the renderer's texture id
    int width = 0, height = 0;  // from the file's header
    std::string bytes;       // the file
    SDL_Surface* ahead = nullptr;  // or its pixels, decoded ahead by the program (owned here)
    // Placed before it is decoded (a batch decoded over several calls is placed whole).
    bool placed = false;
    Atlas::Slot slot;
    // Decoding on a decoding thread (decodeSome), which touches only this.
    struct Decoding {
        uint64_t startedAt = 0;  // the decodeSome() call that started it
        std::string bytes;
        PngDecode job;
        std::future<void> done;
        // Going, it waits for the thread to be done with it.
        ~Decoding() {
            if (done.valid()) done.wait();
        }
    };
    std::unique_ptr<Decoding> decoding;
};

class DecodeQueue {
public:
    // Calls of decodeSome() a picture decodes on a decoding thread before the call that makes its
    // texture (waiting for it if need be): three frames are 50 ms with vsync, and 10 to 15 ms
    // headless, where the biggest pictures take 6 to 8 ms.
    static constexpr uint64_t kAheadCalls = 3;
    // Pictures are decoded on up to this many threads, about this many bytes of pixels at a time.
    static constexpr unsigned kThreads = 8;
    static constexpr size_t kSliceBytes = size_t{8} << 20;

    // Makes the page a slot is on, when it is not made yet; the bytes that page took (0 when it
    // could not be made).
    using MakePage = std::function<size_t(int page)>;
    // Makes the texture of a decoded picture (job.ok false: its pixels could not be decoded).
    using MakeTexture = std::function<void(const PendingPicture& picture, const PngDecode& job)>;

    DecodeQueue(Atlas& atlas, MakePage makePage, MakeTexture makeTexture);
    ~DecodeQueue();
    DecodeQueue(const DecodeQueue&) = delete;
    DecodeQueue& operator=(const DecodeQueue&) = delete;

    // Queues a picture (its file's bytes, or `ahead`, its pixels decoded already, taken over).
    void add(uint32_t id, int width, int height, std::string bytes, SDL_Surface* ahead);
    // Drops a queued picture; false when it is not queued. *slot gets its slot when it was placed
    // on a page (page -1 otherwise), for the caller to give back.
    bool remove(uint32_t id, Atlas::Slot* slot);
    // Drops every queued picture without giving their slots back (for an atlas reset with them).
    void clear();
    size_t size() const { return pending_.size(); }
    // Asks for the decoded pictures' drawn part (PngDecode::findDrawnPart) when they get a
    // texture of their own.
    void setFindDrawnPart(bool find) { findDrawnPart_ = find; }

    // Decodes and makes every queued picture.
    void decodeAll();
    // Decodes and makes one queued picture now (it is about to be drawn).
    void decodeNow(uint32_t id);
    // A slice of the queue (see the header): starts about `bytes` more; pictures left queued.
    size_t decodeSome(size_t bytes);

private:
    // Places the pictures of a batch not placed yet, as one batch.
    void place(std::vector<PendingPicture>& batch);
    // A decode job for a queued picture, its bytes read from `bytes`.
    PngDecode jobFor(const PendingPicture& picture, const std::string& bytes) const;
    // Makes the texture of a decoded picture and frees its pixels.
    void made(PendingPicture& picture, PngDecode& job);
    // Places, decodes (on worker threads) and makes the pictures of a batch, in the order given.
    void decodeBatch(std::vector<PendingPicture>& batch);

    Atlas& atlas_;
    MakePage makePage_;
    MakeTexture makeTexture_;
    std::vector<PendingPicture> pending_;  // in the order they were loaded
    DecodePool threads_;                   // after pending_: its jobs end before pictures go
    uint64_t aheadCalls_ = 0;              // decodeSome() calls so far
    bool findDrawnPart_ = false;
};

}  // namespace eng::sdl
