// navigation_test.cpp — the screen table: every ScreenId builds its own screen, and goTo switches
// to it at the end of the frame.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "Dressup_playarea.h"
#include "GamesLink_Screen.h"
#include "HelloWorld.h"
#include "Loading_Screen.h"
#include "Makeup_screen_playarea.h"
#include "eng/director.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "globals.h"
#include "harness.h"
#include "host.h"
#include "level_screen.h"
#include "navigation.h"
#include "photo_view_playarea.h"
#include "spa_screen_playarea.h"
#include "test_reset.h"

namespace {

// The screen layer of the running scene (its one child), or null.
eng::Node* runningScreen() {
    eng::Scene* scene = eng::Director::get()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

template <class T>
bool is(eng::Node* node) {
    return dynamic_cast<T*>(node) != nullptr;
}

struct Row {
    ScreenId id;
    const char* name;
    bool (*isIt)(eng::Node*);
};
const Row kRows[] = {
    {ScreenId::Loading, "Loading_Screen", &is<Loading_Screen>},
    {ScreenId::Menu, "HelloWorld", &is<HelloWorld>},
    {ScreenId::Level, "level_screen", &is<level_screen>},
    {ScreenId::GamesLink, "GamesLink_Screen", &is<GamesLink_Screen>},
    {ScreenId::Spa, "spa_screen_playarea", &is<spa_screen_playarea>},
    {ScreenId::Makeup, "Makeup_screen_playarea", &is<Makeup_screen_playarea>},
    {ScreenId::Dressup, "Dressup_playarea", &is<Dressup_playarea>},
    {ScreenId::Photo, "photo_view_playarea", &is<photo_view_playarea>},
};

class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameForTest();
        setHostLookup(std::make_shared<HostRegistry>());
    }
    void TearDown() override { setHostLookup(nullptr); }

    eng::testing::Harness h;
};

TEST_F(Navigation, EveryScreenIdBuildsItsOwnScreen) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(screenName(row.id), row.name);
        eng::Scene* scene = createScreenScene(row.id);
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->getChildren().size(), 1u);
        EXPECT_TRUE(row.isIt(scene->getChildren().front()));
    }
}

TEST_F(Navigation, GoToSwitchesAtTheEndOfTheFrame) {
    h.run(createScreenScene(ScreenId::Menu));
    h.frame();
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        eng::Node* before = runningScreen();
        goTo(row.id);
        // The screen whose code asked keeps running until the switch.
        EXPECT_EQ(runningScreen(), before);
        h.frame();
        EXPECT_TRUE(row.isIt(runningScreen()));
    }
}

// Picture files shown by `node` and everything under it.
void collectPictures(eng::Node* node, std::set<std::string>* files) {
    if (auto* sprite = dynamic_cast<eng::Sprite*>(node); sprite && !sprite->getFileName().empty())
        files->insert(sprite->getFileName());
    for (eng::Node* child : node->getChildren()) collectPictures(child, files);
}

TEST_F(Navigation, TheScreensReturnedToKeepTheirPicturesForTheWayBack) {
    // Every stage returns to the level screen, and the level screen to the main menu: their
    // pictures stay in the cache's budget of unused ones, so the way back decodes nothing.
    struct Way {
        ScreenId back, to;
    };
    const Way ways[] = {{ScreenId::Level, ScreenId::Spa},      {ScreenId::Level, ScreenId::Makeup},
                        {ScreenId::Level, ScreenId::Dressup},  {ScreenId::Level, ScreenId::Photo},
                        {ScreenId::Level, ScreenId::GamesLink}, {ScreenId::Menu, ScreenId::Level}};
    for (const Way& way : ways) {
        SCOPED_TRACE(std::string(screenName(way.back)) + " -> " + screenName(way.to));
        goTo(way.back);
        h.frame();
        std::set<std::string> kept;
        collectPictures(eng::Director::get()->getRunningScene(), &kept);
        ASSERT_GT(kept.size(), 5u);
        goTo(way.to);
        h.frame();
        h.frame();
        for (const std::string& file : kept) EXPECT_NE(eng::TextureCache::get()->findImage(file), nullptr) << file;
    }
}

}  // namespace
