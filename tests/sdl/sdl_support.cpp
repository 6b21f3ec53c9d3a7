// sdl_support.cpp — shared pieces of the SDL backend tests (see sdl_support.h).
#include "sdl_support.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "eng/director.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "sdl_files.h"
#include "sdl_window.h"

namespace sdltest {

namespace fs = std::filesystem;

namespace {

// Supports the SDL backend tests with a headless engine that plays fixed-length frames, fixture
// files generated in code, and comparison of drawn pictures with stored ones. Constructing an
// SdlEngine starts SDL if needed, fills the shared resource folder unless another is named, and
// routes log lines into the engine's own list. From there run() or frames() advances the scene,
// screenshot() brings the picture back through a PNG file, and matchesGolden() compares it or
// rewrites the stored one. SDL outlives the individual engines and is shut down when the test
// program tears down.
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kGoldenTolerance = 6;        // per channel, out of 255
constexpr double kGoldenOffShare = 0.0005;  // share of pixels allowed beyond it (edge rounding)

// SDL starts once per test program and stops when the program ends.
class SdlEnvironment : public ::testing::Environment {
public:
    void TearDown() override { eng::sdlShutdown(); }
};
// Registered during static initialisation, so it is in place before the tests run. GoogleTest owns
// and deletes the object; the variable exists only to make the call happen.
[[maybe_unused]] ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new SdlEnvironment);

// Mesa's GL driver keeps a few strings for the life of the process. Pin its libraries so the
// leak checker of sanitizer builds can still name them at exit, and pass over what they keep.
void pinGLDriver() {
    for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
        // RTLD_NOLOAD loads nothing: it only adds a reference to a library already in the process,
        // and yields null for one that is not. The handle is dropped on purpose, since a matching
        // dlclose would let the library be unmapped before the leak report.
        dlopen(lib, RTLD_LAZY | RTLD_NOLOAD);
    }
}

void ensureSdl() {
    if (eng::sdl::isWindowInitialised()) return;
    eng::SdlOptions options;
    options.headless = true;
    // ASSERT_TRUE returns from this function only. The caller carries on after a failed start,
    // with the failure recorded against the running test.
    ASSERT_TRUE(eng::sdlInit(options));
}

void put(eng::sdl::Image& img, int x, int y, int r, int g, int b, int a) {
    uint8_t* p = img.at(x, y);
    p[0] = static_cast<uint8_t>(r);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(b);
    p[3] = static_cast<uint8_t>(a);
}

eng::sdl::Image makeCard() {
    eng::sdl::Image img;
    img.width = 64;
    img.height = 96;
    img.rgba.resize(64 * 96 * 4);
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Integer ramp from 60 in the top row to 220 in the bottom row; row 47 gives 60 + 7520
            // / 95 = 139.
            const int g = 60 + 160 * y / 95;
            put(img, x, y, 40, g, 220, 255);
            const bool border = x < 2 || y < 2 || x >= 62 || y >= 94;
            const bool marker = x >= 4 && x < 20 && y >= 4 && y < 20;
            // Arrow pointing up: a triangle over a shaft.
            const bool head = y >= 24 && y < 56 && std::abs(x - 32) * 2 <= (y - 24);
            const bool shaft = y >= 56 && y < 84 && x >= 27 && x < 37;
            // Later shapes overwrite earlier ones, each pixel having first received the gradient
            // colour. The tests do not overlap as laid out, but the order matters if a shape is
            // moved.
            if (border) put(img, x, y, 20, 20, 30, 255);
            if (marker) put(img, x, y, 230, 30, 30, 255);
            if (head || shaft) put(img, x, y, 250, 250, 250, 255);
        }
    }
    return img;
}

eng::sdl::Image makeDot() {
    eng::sdl::Image img;
    img.width = 32;
    img.height = 32;
    img.rgba.resize(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The centre 15.5 lies between pixels 15 and 16, which keeps the disc symmetric. The
            // four middle pixels have d = 0.044 and alpha 238; a corner has d = 1.37, which the
            // clamp turns into alpha 0 instead of a negative base for pow.
            const double d = std::hypot(x - 15.5, y - 15.5) / 16.0;
            const double a = std::pow(std::clamp(1.0 - d, 0.0, 1.0), 1.5);
            put(img, x, y, 255, 255, 255, static_cast<int>(std::lround(a * 255)));
        }
    }
    return img;
}

bool updatingGoldens() {
    const char* v = std::getenv("MOONLIT_UPDATE_GOLDENS");
    // Unset, empty and "0" all mean compare. Other text turns updating on, even "false".
    return v && *v && std::string(v) != "0";
}

void writeLE(std::ofstream& out, uint32_t v, int bytes) {
    // Lowest byte first, whatever the byte order of the machine: 22050 is 0x5622 and goes out as
    // 22 56 00 00 when four bytes are asked for.
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

//------------------------------------------------------------------------------------------------
// Folders and fixtures
//------------------------------------------------------------------------------------------------

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "moonlit-sdl-XXXXXX").string();
    // mkdtemp replaces the X characters inside the string itself, so pattern holds the real name
    // afterwards. On failure path_ stays empty, which the destructor checks.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) fs::remove_all(path_, ec);
}

const std::string& resourceDir() {
    // A function static, so the folder lasts until the program exits and is shared by the engines
    // that use the default resources.
    static TempDir dir;
    static bool made = false;
    if (!made) {
        // Set before the work starts, so the fixtures are attempted once even if a step fails.
        made = true;
        ensureSdl();
        eng::sdl::savePng(dir.file("card.png"), makeCard());
        eng::sdl::savePng(dir.file("dot.png"), makeDot());
        std::error_code ec;
        fs::create_directories(dir.file("fonts"), ec);
        // A link, not a copy: removing the folder later deletes the link and leaves the system
        // font alone. Errors land in ec and do not stop the picture fixtures from being used.
        fs::create_symlink(kSystemFont, dir.file("fonts/DejaVuSans.ttf"), ec);
    }
    return dir.path();
}

//------------------------------------------------------------------------------------------------
// Engine
//------------------------------------------------------------------------------------------------

SdlEngine::SdlEngine(const std::string& resourceFolder) {
    ensureSdl();
    const std::string resources = resourceFolder.empty() ? resourceDir() : resourceFolder;
    // Installed before startEngine so that start-up lines are kept too. The lambda holds this,
    // which is why the class is not copyable and the destructor must take the sink away.
    eng::setLogSink([this](const std::string& tag, const std::string& line) { logs_.push_back(tag + ": " + line); });
    eng::EngineSetup setup;
    setup.resourceDir = resources;
    setup.files = eng::sdl::fileSource();
    setup.writableDir = writable_.path();
    // A fixed seed keeps random choices the same from run to run, which picture comparison relies
    // on.
    setup.seed = 1;
    auto render = std::make_unique<eng::sdl::SdlRenderer>(eng::sdl::RendererKind::Auto, false);
    // The raw pointer is taken before the move empties render. It does not own the renderer, which
    // is handed to the engine.
    renderer_ = render.get();
    eng::startEngine(setup, std::move(render), std::make_unique<eng::sdl::SdlAudio>(true));
    eng::View* view = eng::View::createWithName("sdl tests");
    view->setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::ExactFit);
    eng::Director::get()->setView(view);
    // Has to follow startEngine, because pinning only finds libraries that are already loaded.
    if (renderer_->ready()) pinGLDriver();
}

SdlEngine::~SdlEngine() {
    // The engine stops while the sink is still set, so closing lines can still be stored; logs_ is
    // alive until this body ends.
    eng::stopEngine();
    eng::setLogSink(nullptr);
}

void SdlEngine::run(eng::Scene* scene, int count) {
    eng::Director::get()->runWithScene(scene);
    frames(count);
}

void SdlEngine::frames(int count) {
    // Engine time advances by a fixed step, not by the clock: 60 frames are one second however
    // long they take to draw.
    for (int i = 0; i < count; ++i) eng::Director::get()->runFrame(1.0 / 60.0);
}

eng::sdl::Image SdlEngine::screenshot() {
    eng::sdl::Image image;
    const std::string path = writable_.file("screenshot.png");
    // EXPECT is used because ASSERT cannot return from a function with a result. Each call
    // overwrites the same file.
    EXPECT_TRUE(eng::Director::get()->saveScreenshot(path, 768, 1024));
    std::string error;
    EXPECT_TRUE(eng::sdl::loadImage(path, &image, &error)) << error;
    return image;
}

int SdlEngine::countLogsContaining(const std::string& part) const {
    // Counts lines, not occurrences. A stored line reads "tag: text", so the tag can be matched as
    // well.
    return static_cast<int>(std::count_if(logs_.begin(), logs_.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

//------------------------------------------------------------------------------------------------
// Pictures
//------------------------------------------------------------------------------------------------

Difference compareImages(const eng::sdl::Image& a, const eng::sdl::Image& b, int tolerance) {
    Difference d;
    if (a.width != b.width || a.height != b.height) {
        // The counts stay zero here, so a caller must look at sizeDiffers before trusting them.
        d.sizeDiffers = true;
        return d;
    }
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int worst = 0;
        // The bytes widen to int before subtracting, so the difference can go negative. A pixel is
        // judged by its worst channel, alpha included, and counts at most once.
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a.rgba[i + c] - b.rgba[i + c]));
        d.worst = std::max(d.worst, worst);
        if (worst > tolerance) ++d.pixelsOff;
    }
    return d;
}

::testing::AssertionResult matchesGolden(const eng::sdl::Image& image, const std::string& name) {
    const std::string golden = std::string(MOONLIT_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    // Update mode returns before any comparison, so such a run passes whenever the file can be
    // written.
    if (updatingGoldens()) {
        fs::create_directories(fs::path(golden).parent_path());
        if (!eng::sdl::savePng(golden, image)) return ::testing::AssertionFailure() << "cannot write " << golden;
        std::printf("wrote %s: look at it before committing\n", golden.c_str());
        return ::testing::AssertionSuccess();
    }
    eng::sdl::Image expected;
    std::string error;
    if (!eng::sdl::loadImage(golden, &expected, &error)) {
        return ::testing::AssertionFailure() << "no golden picture " << golden << " (" << error
                                             << "); run with MOONLIT_UPDATE_GOLDENS=1, then look at it";
    }
    const Difference d = compareImages(image, expected, kGoldenTolerance);
    // Rounded down: a 768 x 1024 picture may have 393 pixels off, a 64 x 96 one 3, and one under
    // 2000 pixels none.
    const int allowed = static_cast<int>(kGoldenOffShare * image.width * image.height);
    if (!d.sizeDiffers && d.pixelsOff <= allowed) return ::testing::AssertionSuccess();

    const std::string out = std::string(MOONLIT_BINARY_DIR) + "/golden-failures";
    fs::create_directories(out);
    eng::sdl::savePng(out + "/" + name + ".actual.png", image);
    if (!d.sizeDiffers) {
        eng::sdl::Image diff = image;
        for (size_t i = 0; i < diff.rgba.size(); i += 4) {
            for (int c = 0; c < 3; ++c) {
                // Differences are magnified four times to be visible: 7 becomes 28, and 64 or more
                // saturates at 255.
                diff.rgba[i + c] = static_cast<uint8_t>(std::min(255, 4 * std::abs(image.rgba[i + c] - expected.rgba[i + c])));
            }
            // Opaque, or equal alphas would make the picture transparent. A pixel that differs
            // only in alpha therefore shows black although it was counted.
            diff.rgba[i + 3] = 255;
        }
        eng::sdl::savePng(out + "/" + name + ".diff.png", diff);
    }
    return ::testing::AssertionFailure()
           << name << ": " << (d.sizeDiffers ? "size differs" : "")
           << d.pixelsOff << " pixels differ by more than " << kGoldenTolerance << " (worst " << d.worst
           << ", allowed " << allowed << "); drawn picture and difference in " << out;
}

Rgba pixel(const eng::sdl::Image& image, int x, int y) {
    const uint8_t* p = image.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

//------------------------------------------------------------------------------------------------
// Sounds
//------------------------------------------------------------------------------------------------

void writeToneWav(const std::string& path, double seconds) {
    const uint32_t rate = 22050;
    const uint32_t samples = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. Three seconds are 66150 samples, 132300 data bytes and a size
    // of 132336.
    writeLE(out, 36 + samples * 2, 4);
    out.write("WAVEfmt ", 8);
    writeLE(out, 16, 4);
    writeLE(out, 1, 2);  // PCM
    writeLE(out, 1, 2);  // mono
    writeLE(out, rate, 4);
    // Bytes per second, then bytes per sample frame and bits per sample; these must agree with the
    // 16-bit mono data below.
    writeLE(out, rate * 2, 4);
    writeLE(out, 2, 2);
    writeLE(out, 16, 2);
    out.write("data", 4);
    writeLE(out, samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i) {
        const double v = 0.3 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate);
        // Going through int16_t first keeps negative samples in two's complement: -1 is written as
        // FF FF.
        writeLE(out, static_cast<uint32_t>(static_cast<int16_t>(v * 32767)) & 0xffff, 2);
    }
}

void writeSilentMp3(const std::string& path, double seconds) {
    // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, mono, no CRC: 417-byte frames of 1152 samples.
    // All-zero side information decodes as silence.
    const int frames = static_cast<int>(seconds * 44100 / 1152) + 1;
    std::ofstream out(path, std::ios::binary);
    const char id3[10] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};  // empty tag, so it is known as MP3
    out.write(id3, sizeof id3);
    // 144 * 128000 / 44100 is 417.96, cut to 417 for a frame without a padding byte. A wrong
    // length would put the next header where the decoder does not expect it.
    std::vector<char> frame(417, 0);
    frame[0] = static_cast<char>(0xFF);
    frame[1] = static_cast<char>(0xFB);
    frame[2] = static_cast<char>(0x90);
    frame[3] = static_cast<char>(0xC0);
    for (int i = 0; i < frames; ++i) out.write(frame.data(), static_cast<std::streamsize>(frame.size()));
}

}  // namespace sdltest

// What the leak checker passes over in sanitizer builds: allocations Mesa's driver keeps.
extern "C" const char* __lsan_default_suppressions() {
    // The sanitizer runtime finds this function by its C name, so it stays outside the namespace.
    // Each line is a pattern matched against the frames of a leak's stack, which needs the library
    // names that pinGLDriver() keeps resolvable.
    return "leak:libEGL_mesa.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libglapi.so\nleak:libLLVM\n";
}
