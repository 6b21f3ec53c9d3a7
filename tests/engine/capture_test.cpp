// Render targets and their saves into the writable folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "eng/director.h"
#include "eng/math.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "engine_support.h"

namespace {

namespace fs = std::filesystem;

// Checks that render targets draw a node tree into an off-screen picture and save it under the
// writable folder. The tests build a layer in the running scene, render it into a target, ask for
// a save and then run a frame, because the file work happens in the frame and not in the call.
// Results are read from the disk and from the harness's trace, log and saved-file records. Those
// records pile up until cleared, so loops that count log lines clear them first.
class Capture : public enginetest::EngineTest {
protected:
    eng::Layer* screenWithPicture() {
        eng::Layer* l = eng::Layer::create();
        l->addChild(eng::Sprite::create("square100.png"));
        scene()->addChild(l);
        return l;
    }
};

TEST_F(Capture, SaveIsWrittenAtTheNextDrawingPassAndTraced) {
    eng::Layer* l = screenWithPicture();
    auto rt = eng::RenderTarget::create(768, 1024);
    rt->render(l);
    rt->saveToFile("Image_Save.png");
    const fs::path file = fs::path(h.writableDir()) / "Image_Save.png";
    // The call only queues the save, so nothing may be on disk before the frame below.
    EXPECT_FALSE(fs::exists(file));
    rt.reset();  // the target may go away before the save runs
    h.frame();
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(h.hasTrace("save Image_Save.png"));
    EXPECT_EQ(h.render().savedFiles(), (std::vector<std::string>{file.string()}));
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST_F(Capture, TwoCapturesLeaveOneFile) {
    eng::Layer* l = screenWithPicture();
    for (int i = 0; i < 2; ++i) {
        auto rt = eng::RenderTarget::create(768, 1024);
        rt->render(l);
        rt->saveToFile("shot.png");
        h.frame();
    }
    int files = 0;
    // Each comparison adds 0 or 1, and a leftover "shot.png.tmp" would not count, since its
    // extension is ".tmp".
    for (const auto& e : fs::directory_iterator(h.writableDir())) files += e.path().extension() == ".png";
    EXPECT_EQ(files, 1);
    // The backend records both saves, although the second replaced the first one's file.
    EXPECT_EQ(h.render().savedFiles().size(), 2u);
}

TEST_F(Capture, AFailedSaveLeavesNoOlderPictureAndSaysSoOnce) {
    eng::Layer* l = screenWithPicture();
    const fs::path file = fs::path(h.writableDir()) / "shot.png";
    struct Case {
        const char* name;
        void (*before)(const fs::path& file);
        bool fileAfter;
        const char* note;  // the end of the log line
    };
    const Case cases[] = {
        {"an older picture", [](const fs::path& f) { std::ofstream(f) << "older picture"; }, false,
         "No space left on device; the older picture under that name is removed"},
        {"nothing there", [](const fs::path&) {}, false, "No space left on device"},
        // Something that cannot be taken away (as in a folder the game may not change).
        {"a folder in the way",
         [](const fs::path& f) {
             fs::create_directories(f);
             // A folder with something in it cannot be deleted by a plain, non-recursive remove,
             // which makes the clean-up fail.
             std::ofstream(f / "inside") << "x";
         },
         true, "No space left on device; the older picture under that name could not be removed"},
    };
    // Set once, the failure holds for every case in the loop.
    h.render().failSavesWith("No space left on device");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file);
        c.before(file);
        h.clearRecords();
        auto rt = eng::RenderTarget::create(768, 1024);
        rt->render(l);
        rt->saveToFile("shot.png");
        h.frame();
        EXPECT_EQ(fs::exists(file), c.fileAfter);
        EXPECT_FALSE(h.hasTrace("save shot.png"));
        ASSERT_EQ(h.logs().size(), 1u);
        EXPECT_NE(h.logs()[0].find("cannot save picture " + file.string() + ": " + c.note), std::string::npos)
            << h.logs()[0];
        const std::string& line = h.logs()[0];
        // The search above would also accept a longer line: the first case's note starts with the
        // whole of the second's. Checking the end proves that no remark about an older picture
        // follows when there was none.
        EXPECT_EQ(line.substr(line.size() - std::string(c.note).size()), c.note);
    }
    fs::remove_all(file);
}

// A run knows what became of its own saves, name by name, and nothing of a file an earlier run
// (or anyone else) left under the name.
TEST_F(Capture, EachNameKnowsWhatBecameOfItsLastSave) {
    using eng::PictureSave;
    eng::Layer* l = screenWithPicture();
    std::ofstream(fs::path(h.writableDir()) / "shot.png") << "an earlier run's picture";
    auto rt = eng::RenderTarget::create(768, 1024);
    rt->render(l);
    const auto save = [&](eng::RenderTarget& target, const char* name) {
        target.saveToFile(name);
        return eng::RenderTarget::lastSave(name);
    };
    EXPECT_EQ(eng::RenderTarget::lastSave("shot.png"), PictureSave::None);
    EXPECT_EQ(save(*rt, "shot.png"), PictureSave::Queued);
    h.frame();
    EXPECT_EQ(eng::RenderTarget::lastSave("shot.png"), PictureSave::Written);

    h.render().failSavesWith("No space left on device");
    save(*rt, "shot.png");
    h.frame();
    EXPECT_EQ(eng::RenderTarget::lastSave("shot.png"), PictureSave::Failed);
    h.render().failSavesWith("");
    EXPECT_EQ(save(*rt, "shot.png"), PictureSave::Queued) << "until written, the file is the failed one's";
    h.frame();
    EXPECT_EQ(eng::RenderTarget::lastSave("shot.png"), PictureSave::Written);
    EXPECT_EQ(eng::RenderTarget::lastSave("other.png"), PictureSave::None);

    // Refused at once: a name that would leave the folder, and a target that could not be made.
    EXPECT_EQ(save(*rt, "../shot.png"), PictureSave::Failed);
    auto none = eng::RenderTarget::create(0, 0);
    EXPECT_EQ(save(*none, "shot.png"), PictureSave::Failed);
    h.frame();
    EXPECT_EQ(eng::RenderTarget::lastSave("shot.png"), PictureSave::Failed);

    // A new run, the file still there: none of its own.
    h.restart();
    EXPECT_TRUE(fs::exists(fs::path(h.writableDir()) / "shot.png"));
    EXPECT_EQ(eng::RenderTarget::lastSave("shot.png"), PictureSave::None);
}

TEST_F(Capture, RenderDrawsTheNodeAsItIsNow) {
    eng::Layer* l = screenWithPicture();
    eng::Sprite* hidden = eng::Sprite::create("red.png");
    l->addChild(hidden);
    auto rt = eng::RenderTarget::create(768, 1024);
    h.frame();
    const size_t before = h.render().quadsThisFrame();
    hidden->setVisible(false);
    // Rendering happens at once, outside the frame: the null backend counts it into this frame.
    rt->render(l);
    hidden->setVisible(true);
    // The layer holds two sprites, but the hidden one is skipped, so the render adds one quad, not
    // two.
    EXPECT_EQ(h.render().quadsThisFrame(), before + 1);
}

TEST_F(Capture, TheTargetsSpriteShowsThePictureUpright) {
    auto rt = eng::RenderTarget::create(64, 32);
    ASSERT_NE(rt->getTexture(), nullptr);
    EXPECT_TRUE(rt->getTexture()->isBottomUp());
    eng::Sprite* s = rt->getSprite();
    // The texture's rows run bottom up, so the target's own sprite is flipped to cancel that.
    EXPECT_TRUE(s->isFlippedY());
    EXPECT_EQ(s->getContentSize(), eng::Size(64, 32));
    // Made straight from the texture, the sprite is upside down until flipped, as the game expects.
    EXPECT_FALSE(eng::Sprite::createWithTexture(rt->getTexture())->isFlippedY());
}

TEST_F(Capture, NamesThatLeaveTheWritableFolderAreRefused) {
    eng::Layer* l = screenWithPicture();
    auto rt = eng::RenderTarget::create(768, 1024);
    rt->render(l);
    // In the third name "a/.." cancels out and the second ".." climbs out of the folder, so a
    // check of the first part alone would miss it.
    for (const char* bad : {"../escape.png", "/tmp/escape.png", "a/../../escape.png", ""}) {
        SCOPED_TRACE(bad);
        h.clearRecords();
        rt->saveToFile(bad);
        h.frame();
        EXPECT_TRUE(h.render().savedFiles().empty());
        ASSERT_EQ(h.logs().size(), 1u);
        EXPECT_NE(h.logs()[0].find("cannot save picture"), std::string::npos);
    }
    // Both relative names with ".." would land at this path.
    EXPECT_FALSE(fs::exists(fs::path(h.writableDir()).parent_path() / "escape.png"));
}

}  // namespace
