// sdl_support.h — what the SDL backend tests share: a headless engine on the SDL backends,
// fixture pictures and sounds made at start, and picture comparison against committed goldens.
//
// Golden pictures live in tests/golden/. Run with MOONLIT_UPDATE_GOLDENS=1 to write them anew
// from what the renderer draws now (then look at them before committing).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/node.h"
#include "sdl_audio.h"
#include "sdl_backend.h"
#include "sdl_png.h"
#include "sdl_renderer.h"

namespace sdltest {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Fixture pictures (written once per process into the shared resource folder):
//   card.png  64 x 96: blue-to-cyan gradient, red square in its top-left corner, white arrow
//             pointing up, dark border — so position, rotation, skew and flips all show
//   dot.png   32 x 32: white disc fading out to transparent (particles)
//   fonts/DejaVuSans.ttf  linked from the system's font package
const std::string& resourceDir();

// The engine started on the SDL backends, headless, 768 x 1024, seed 1, with a view whose
// frame is the window. Stops the engine when it goes.
class SdlEngine {
public:
    // `resources`: the folder pictures come from (default: the fixture folder above).
    explicit SdlEngine(const std::string& resources = "");
    ~SdlEngine();
    SdlEngine(const SdlEngine&) = delete;
    SdlEngine& operator=(const SdlEngine&) = delete;

    eng::sdl::SdlRenderer& renderer() { return *renderer_; }
    const std::string& writableDir() const { return writable_.path(); }
    // Runs `scene` and plays `frames` frames of 1/60 s.
    void run(eng::Scene* scene, int frames = 1);
    void frames(int count);
    // The last frame at 768 x 1024 (through Director::saveScreenshot).
    eng::sdl::Image screenshot();
    // Debug lines logged since start.
    const std::vector<std::string>& logs() const { return logs_; }
    int countLogsContaining(const std::string& part) const;

private:
    TempDir writable_;
    eng::sdl::SdlRenderer* renderer_ = nullptr;
    std::vector<std::string> logs_;
};

// A test with the engine started on the SDL backends and its renderer at hand.
class RendererTest : public ::testing::Test {
protected:
    SdlEngine engine;
    eng::sdl::SdlRenderer& r = engine.renderer();
};

// Channels of the worst pixel and the number of pixels off by more than `tolerance`.
struct Difference {
    int worst = 0;
    int pixelsOff = 0;
    bool sizeDiffers = false;
};
Difference compareImages(const eng::sdl::Image& a, const eng::sdl::Image& b, int tolerance);

// Compares with tests/golden/<name>.png (or writes it when asked to update). On a mismatch the
// picture drawn and a difference picture are written under the build folder; the message says where.
::testing::AssertionResult matchesGolden(const eng::sdl::Image& image, const std::string& name);

// RGBA of one pixel, (x, y) from the top-left.
struct Rgba {
    int r, g, b, a;
};
Rgba pixel(const eng::sdl::Image& image, int x, int y);

// Sound files made for the audio tests: a 3 s 22 kHz WAV tone and a 3 s silent MPEG-1 layer III stream.
void writeToneWav(const std::string& path, double seconds);
void writeSilentMp3(const std::string& path, double seconds);

}  // namespace sdltest
