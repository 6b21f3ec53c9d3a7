// Pictures decoded ahead: each handed to the first loadPngSurface of its path, once, with the
// pixels a plain decode gives; one that fails is decoded again by the caller, who hears why.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "eng/engine.h"
#include "eng/files.h"
#include "null_backend.h"

#include "sdl_support.h"

namespace {

namespace fs = std::filesystem;

// Compares what loadPngSurface returns after a DecodeAhead has run with plain decodes made before
// it existed. Two tests delete the source files once wait() returns, so a picture can then come
// only from memory. The third swaps the engine's file source for one that blocks its first read,
// which puts stop() in the middle of a picture. samePixels needs equal size and format before it
// looks at any bytes, and a null surface on either side counts as a mismatch.
bool samePixels(SDL_Surface* a, SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
        // Only the visible part of a row is compared, since pitch may include padding with
        // arbitrary bytes: 64 pixels of 4 bytes compare 256 bytes, whatever the pitch.
        if (std::memcmp(ra, rb, static_cast<size_t>(a->w) * a->format->BytesPerPixel) != 0) return false;
    }
    return true;
}

TEST(DecodeAhead, EachPictureIsHandedOverOnceAsAPlainDecodeGivesIt) {
    sdltest::TempDir dir;
    const std::string card = dir.file("card.png"), dot = dir.file("dot.png"), broken = dir.file("broken.png");
    fs::copy_file(sdltest::resourceDir() + "/card.png", card);
    fs::copy_file(sdltest::resourceDir() + "/dot.png", dot);
    std::ofstream(broken) << "not a picture at all, only some words";
    // The reference decodes must come before the DecodeAhead below, or they would take the
    // pictures meant for the later calls.
    SDL_Surface* plainCard = eng::sdl::loadPngSurface(card);
    SDL_Surface* plainDot = eng::sdl::loadPngSurface(dot);
    std::string plainError;
    ASSERT_EQ(eng::sdl::loadPngSurface(broken, &plainError), nullptr);

    eng::sdl::DecodeAhead ahead({card, broken, dot});
    ahead.wait();
    // Gone from the disk: what comes now can only come from the decoded list.
    fs::remove(card);
    fs::remove(dot);
    // Asked for in another order than listed, so a hand-over by position instead of by path would
    // fail the comparison.
    SDL_Surface* aheadDot = eng::sdl::loadPngSurface(dot);
    SDL_Surface* aheadCard = eng::sdl::loadPngSurface(card);
    EXPECT_TRUE(samePixels(aheadCard, plainCard));
    EXPECT_TRUE(samePixels(aheadDot, plainDot));
    std::string error;
    EXPECT_EQ(eng::sdl::loadPngSurface(card, &error), nullptr);  // once only
    EXPECT_FALSE(error.empty());
    error.clear();
    // This file is still on disk, so the second decode fails on the same bytes and must give the
    // same message.
    EXPECT_EQ(eng::sdl::loadPngSurface(broken, &error), nullptr);
    EXPECT_EQ(error, plainError);
    for (SDL_Surface* s : {plainCard, plainDot, aheadCard, aheadDot}) SDL_FreeSurface(s);
}

TEST(DecodeAhead, PicturesNobodyAskedForGoWithItAndLaterDecodesReadTheFile) {
    sdltest::TempDir dir;
    const std::string card = dir.file("card.png");
    fs::copy_file(sdltest::resourceDir() + "/card.png", card);
    {
        eng::sdl::DecodeAhead ahead({card});
        ahead.wait();
    }
    // Removed only after the block has destroyed the DecodeAhead, so a success below would mean
    // its undelivered picture outlived it.
    fs::remove(card);
    std::string error;
    EXPECT_EQ(eng::sdl::loadPngSurface(card, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// Plain files, the first read held until let go; every path read is noted.
class HeldFiles : public eng::FileSource {
public:
    // The path is noted before the wait, so a test can see that a read has begun while it is still
    // held. The real read runs after the lock is dropped.
    bool read(const std::string& path, size_t limit, std::string* bytes, std::string* error) override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            read_.push_back(path);
            if (read_.size() == 1) {
                changed_.notify_all();
                // Waiting gives up the mutex, which lets waitForFirstRead() and release() in. The
                // flag keeps a release that came earlier from being missed.
                changed_.wait(lock, [this] { return released_; });
            }
        }
        return eng::plainFileSource()->read(path, limit, bytes, error);
    }
    void waitForFirstRead() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !read_.empty(); });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::vector<std::string> read() {
        std::lock_guard<std::mutex> lock(mutex_);
        return read_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> read_;
    bool released_ = false;
};

TEST(DecodeAhead, StoppedItFinishesThePictureInHandAndLeavesTheRest) {
    sdltest::TempDir dir;
    const std::string card = dir.file("card.png"), dot = dir.file("dot.png");
    fs::copy_file(sdltest::resourceDir() + "/card.png", card);
    fs::copy_file(sdltest::resourceDir() + "/dot.png", dot);
    auto files = std::make_shared<HeldFiles>();
    eng::EngineSetup setup;
    setup.resourceDir = dir.path();
    setup.writableDir = dir.path();
    setup.files = files;
    eng::startEngine(setup, std::make_unique<eng::NullRenderBackend>(), std::make_unique<eng::NullAudioBackend>());
    {
        eng::sdl::DecodeAhead ahead({card, dot});
        files->waitForFirstRead();
        // The order matters: releasing before the stop could let the second picture begin, and
        // waiting before the release would never return.
        ahead.stop();
        files->release();
        ahead.wait();
        EXPECT_EQ(files->read(), std::vector<std::string>{card}) << "nothing begun after the stop";
        // What it left is decoded by whoever asks, from the file.
        std::string error;
        SDL_Surface* later = eng::sdl::loadPngSurface(dot, &error);
        EXPECT_NE(later, nullptr) << error;
        SDL_FreeSurface(later);
        // One read for the picture in hand at the stop, one for the call just above.
        EXPECT_EQ(files->read().size(), 2u);
    }
    eng::stopEngine();
}

}  // namespace
