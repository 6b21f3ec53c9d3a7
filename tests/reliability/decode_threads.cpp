// Pictures decoded ahead on a thread while the caller asks for them from the other end of the
// list: every ask gets its picture whole, whether the thread or the caller decoded it. Built with
// ThreadSanitizer (the "tsan" preset) this also shows the hand-over has no data race.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sdl_png.h"

namespace {

TEST(DecodeThreads, CallerAndDecoderMeetingMidListEachGetWholePictures) {
    char pattern[] = "/tmp/decode_threads_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    constexpr int kPictures = 40;
    std::vector<std::string> paths;
    for (int i = 0; i < kPictures; ++i) {
        const int side = 64 + i;
        std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4, static_cast<uint8_t>(i));
        paths.push_back(dir + "/picture-" + std::to_string(i) + ".png");
        ASSERT_TRUE(eng::sdl::savePng(paths.back(), side, side, rgba.data(), side * 4, false));
    }
    for (int round = 0; round < 5; ++round) {
        eng::sdl::DecodeAhead ahead(paths);
        for (int i = kPictures - 1; i >= 0; --i) {
            SDL_Surface* s = eng::sdl::loadPngSurface(paths[static_cast<size_t>(i)]);
            ASSERT_NE(s, nullptr) << i;
            EXPECT_EQ(s->w, 64 + i);
            EXPECT_EQ(s->h, 64 + i);
            SDL_FreeSurface(s);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
