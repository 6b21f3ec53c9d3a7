// The null backend: picture sizes from PNG headers, virtual pictures, placeholder saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine_support.h"

namespace {

namespace fs = std::filesystem;

// A folder of resource files written by the test.
class NullBackend : public ::testing::Test {
protected:
    // The folder name joins the run's seed with the test's name, so the tests here do not meet in
    // one folder; the destructor deletes it with its content.
    NullBackend() {
        dir = fs::temp_directory_path() / ("moonlit-null-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                          "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    ~NullBackend() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        // The stream is a temporary, so the file is flushed and closed before its path is handed
        // back for reading.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // The first 24 bytes of a PNG: signature, IHDR length and type, width, height.
    static std::string pngHeader(uint32_t w, uint32_t h) {
        // The length is passed because the text holds zero bytes, at which a plain string
        // constructor would stop.
        std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        // Highest byte first, as PNG wants: 768 is 0x300 and gives the bytes 0, 0, 3, 0.
        for (uint32_t v : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xff));
        return s + std::string(9, '\0');
    }
    fs::path dir;
    eng::NullRenderBackend r;
};

TEST_F(NullBackend, PictureSizesComeFromThePngHeader) {
    struct Case {
        const char* name;
        std::string bytes;
        // A width of 0 or of 1048576 (1u << 20) is refused, and so is short.png, whose 20 bytes
        // end after the width.
        bool loads;
        eng::Size size;
    } cases[] = {
        {"ok.png", pngHeader(768, 1024), true, {768, 1024}},
        {"odd.png", pngHeader(3, 70000 / 7), true, {3, 10000}},
        {"zero.png", pngHeader(0, 10), false, {}},
        {"huge.png", pngHeader(1u << 20, 10), false, {}},
        {"short.png", pngHeader(10, 10).substr(0, 20), false, {}},
        {"text.png", std::string(40, 'x'), false, {}},
        {"empty.png", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Size size;
        const uint32_t id = r.loadTexture(write(c.name, c.bytes), &size);
        EXPECT_EQ(id != 0, c.loads);
        if (c.loads) {
            EXPECT_EQ(size, c.size);
        }
    }
    EXPECT_EQ(r.loadTexture((dir / "missing.png").string(), nullptr), 0u);
    // Only the two good pictures count; failed loads leave nothing behind.
    EXPECT_EQ(r.liveTextures(), 2u);
}

TEST_F(NullBackend, VirtualPicturesMatchWholePathComponents) {
    r.addVirtualImage("ui/play.png", 50, 20);
    eng::Size size;
    EXPECT_NE(r.loadTexture("/res/ui/play.png", &size), 0u);
    EXPECT_EQ(size, eng::Size(50, 20));
    EXPECT_NE(r.loadTexture("ui/play.png", &size), 0u);
    // This path and the next end in matching letters, but the match would begin inside a
    // component: "gui" ends in "ui" and "display.png" in "play.png".
    EXPECT_EQ(r.loadTexture("/res/gui/play.png", &size), 0u);
    EXPECT_EQ(r.loadTexture("/res/ui/display.png", &size), 0u);
}

TEST_F(NullBackend, SavesWriteAReadablePlaceholderOnlyForLiveTargets) {
    const uint32_t target = r.createRenderTarget(768, 1024);
    const std::string out = (dir / "shot.png").string();
    std::string error;
    EXPECT_FALSE(r.saveRenderTarget(target + 100, out, &error));
    EXPECT_EQ(error, "no such render target");
    EXPECT_FALSE(fs::exists(out));
    ASSERT_TRUE(r.saveRenderTarget(target, out, nullptr));
    eng::Size size;
    EXPECT_NE(r.loadTexture(out, &size), 0u);
    // The placeholder is 1 x 1 although the target is 768 x 1024.
    EXPECT_EQ(size, eng::Size(1, 1));
    // Targets share the texture ids and are freed by the same call; saving one afterwards fails.
    r.destroyTexture(target);
    EXPECT_FALSE(r.saveRenderTarget(target, out, nullptr));
    EXPECT_FALSE(r.saveRenderTarget(r.createRenderTarget(4, 4), (dir / "no_such_folder" / "x.png").string(), &error));
    EXPECT_FALSE(error.empty());
    // Only the one successful save is listed, not the three that failed.
    EXPECT_EQ(r.savedFiles(), (std::vector<std::string>{out}));
}

TEST_F(NullBackend, FailingSavesLeaveTheFileAsItWas) {
    const uint32_t target = r.createRenderTarget(768, 1024);
    const std::string out = (dir / "shot.png").string();
    ASSERT_TRUE(r.saveRenderTarget(target, out, nullptr));
    const auto before = fs::last_write_time(out);
    r.failSavesWith("No space left on device");
    std::string error;
    EXPECT_FALSE(r.saveRenderTarget(target, out, &error));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(fs::last_write_time(out), before);
    // Ends the forced failure, so the next save succeeds. The saved files then count the first and
    // third attempts only.
    r.failSavesWith("");
    EXPECT_TRUE(r.saveRenderTarget(target, out, nullptr));
    EXPECT_EQ(r.savedFiles().size(), 2u);
}

TEST_F(NullBackend, CountsDrawCallsAndQuadsPerFrame) {
    eng::DrawList list;
    list.reset(768, 1024, eng::Affine::identity());
    const eng::Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const eng::Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    list.addQuad(1, eng::BlendMode::Alpha, corners, uvs, eng::Color4B{});
    list.addQuad(1, eng::BlendMode::Alpha, corners, uvs, eng::Color4B{});
    list.addQuad(2, eng::BlendMode::Alpha, corners, uvs, eng::Color4B{});
    list.addQuad(2, eng::BlendMode::Alpha, corners, uvs, eng::Color4B{0, 0, 0, 0});  // invisible: dropped
    r.beginFrame(768, 1024);
    r.drawList(list, 0, false);
    r.drawList(list, 0, false);
    // Two commands per list, since the quads with texture 1 merge into one and texture 2 needs its
    // own; drawn twice, that is 4 calls. The three visible quads drawn twice give 6.
    EXPECT_EQ(r.drawCallsThisFrame(), 4);
    EXPECT_EQ(r.quadsThisFrame(), 6u);
    r.present();
    r.beginFrame(768, 1024);
    EXPECT_EQ(r.drawCallsThisFrame(), 0);
    // Frames are counted by present, so the second one, only begun, is not included.
    EXPECT_EQ(r.framesPresented(), 1);
}

}  // namespace
