// Pictures decoded ahead on a thread while the caller asks for them from the other end of the
// list: every ask gets its picture whole, whether the thread or the caller decoded it. A batch of
// texture decodes shared out over worker threads: each picture whole, in its own buffer. Built
// with ThreadSanitizer (the "tsan" preset) this also shows neither has a data race.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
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

TEST(DecodeThreads, ABatchOnWorkerThreadsGivesEveryPictureWhole) {
    constexpr int kPictures = 60;
    std::vector<std::string> files(kPictures);
    char pattern[] = "/tmp/decode_batch_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    for (int i = 0; i < kPictures; ++i) {
        const int side = 16 + i;
        std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4, static_cast<uint8_t>(i));
        const std::string path = dir + "/picture-" + std::to_string(i) + ".png";
        ASSERT_TRUE(eng::sdl::savePng(path, side, side, rgba.data(), side * 4, false));
        {
            FILE* f = std::fopen(path.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            char buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) files[static_cast<size_t>(i)].append(buf, n);
            std::fclose(f);
        }
    }
    eng::sdl::DecodePool pool(6);  // kept across the rounds, as the renderer keeps its own
    for (int round = 0; round < 5; ++round) {
        std::vector<eng::sdl::PngDecode> jobs(kPictures);
        for (int i = 0; i < kPictures; ++i) {
            auto& job = jobs[static_cast<size_t>(i)];
            job.bytes = &files[static_cast<size_t>(i)];
            job.gutter = i % 3;
            ASSERT_TRUE(eng::sdl::readPngSize(*job.bytes, &job.width, &job.height));
        }
        eng::sdl::decodePngs(jobs, pool);
        for (int i = 0; i < kPictures; ++i) {
            const auto& job = jobs[static_cast<size_t>(i)];
            ASSERT_TRUE(job.ok) << i << ": " << job.error;
            const auto v = static_cast<uint32_t>(i);
            const uint32_t want = (v << 24) | (v << 16) | (v << 8) | v;  // every channel i, as ARGB
            for (const uint32_t word : job.argb) ASSERT_EQ(word, want) << i;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The decoding threads are made once and kept. A batch shared out over them ends even while every
// pool thread is busy with a long job (the caller does the work then); each index runs once; and
// the pool, going, waits for every job it was given.
TEST(DecodeThreads, APoolsBatchesDoNotWaitForItsBusyThreads) {
    std::atomic<int> ran{0};
    std::mutex gate;
    std::unique_lock<std::mutex> held(gate);
    {
        eng::sdl::DecodePool pool(3);
        ASSERT_EQ(pool.threads(), 3u);
        std::vector<std::future<void>> busy;
        for (int i = 0; i < 2; ++i) {
            busy.push_back(pool.run([&] {
                std::lock_guard<std::mutex> wait(gate);
                ++ran;
            }));
        }
        std::vector<std::atomic<int>> seen(500);
        pool.forEach(seen.size(), [&](size_t i) { ++seen[i]; });
        for (const auto& s : seen) ASSERT_EQ(s.load(), 1);
        EXPECT_EQ(ran.load(), 0) << "the batch ended while both pool threads were held";
        held.unlock();
        for (int round = 0; round < 50; ++round) pool.forEach(64, [&](size_t) { ++ran; });
        for (int i = 0; i < 8; ++i) pool.run([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 2 + 50 * 64 + 8);
}

}  // namespace
