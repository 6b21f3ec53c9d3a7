// Pictures decoded ahead: each handed to the first loadPngSurface of its path, once, with the
// pixels a plain decode gives; one that fails is decoded again by the caller, who hears why.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "sdl_support.h"

namespace {

namespace fs = std::filesystem;

bool samePixels(SDL_Surface* a, SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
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
    SDL_Surface* plainCard = eng::sdl::loadPngSurface(card);
    SDL_Surface* plainDot = eng::sdl::loadPngSurface(dot);
    std::string plainError;
    ASSERT_EQ(eng::sdl::loadPngSurface(broken, &plainError), nullptr);

    eng::sdl::DecodeAhead ahead({card, broken, dot});
    ahead.wait();
    // Gone from the disk: what comes now can only come from the decoded list.
    fs::remove(card);
    fs::remove(dot);
    SDL_Surface* aheadDot = eng::sdl::loadPngSurface(dot);
    SDL_Surface* aheadCard = eng::sdl::loadPngSurface(card);
    EXPECT_TRUE(samePixels(aheadCard, plainCard));
    EXPECT_TRUE(samePixels(aheadDot, plainDot));
    std::string error;
    EXPECT_EQ(eng::sdl::loadPngSurface(card, &error), nullptr);  // once only
    EXPECT_FALSE(error.empty());
    error.clear();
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
    fs::remove(card);
    std::string error;
    EXPECT_EQ(eng::sdl::loadPngSurface(card, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
