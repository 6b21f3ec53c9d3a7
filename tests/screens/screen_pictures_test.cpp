// screen_pictures_test.cpp — the pictures loaded ahead of a screen are what its build puts up,
// whatever the player has chosen before it, and screens a player waits on load the next one's.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "eng/sprite.h"
#include "eng/settings.h"
#include "level_flow_support.h"
#include "navigation.h"

// Test names and messages name the screen.
void PrintTo(ScreenId screen, std::ostream* os) { *os << screenName(screen); }

namespace level_flow_test {
namespace {

// What the player has done before the screen is built: nothing, or a look chosen on every
// carried layer, another language and the sound off.
struct Played {
    const char* name;
    void (*apply)();
};
const Played kPlayed[] = {
    {"FirstRun", [] {}},
    {"LookChosen",
     [] {
         for (int* carried : {&pass_lence_count, &pass_shadow_count, &pass_lash_count, &pass_blush_count,
                              &pass_lips_count, &pass_dress_count, &pass_hair_count, &pass_earing_count,
                              &pass_neckles_count, &pass_braclate_count, &pass_shoes_count})
             *carried = 7;
         is_music_on = false;
         eng::Settings::get()->setInt(kLanguageKey, 6);
     }},
};

void PrintTo(const Played& played, std::ostream* os) { *os << played.name; }

const ScreenId kScreens[] = {ScreenId::Loading, ScreenId::Menu,   ScreenId::Level,   ScreenId::GamesLink,
                             ScreenId::Spa,     ScreenId::Makeup, ScreenId::Dressup, ScreenId::Photo};

class ScreenPictures : public LevelFlowTest,
                       public ::testing::WithParamInterface<std::tuple<ScreenId, Played>> {};

// A picture the build puts up and the list lacks is decoded in the screen's first frame, the
// hitch the list is for; one listed that the build does not show is decoded for nothing.
TEST_P(ScreenPictures, TheListIsWhatTheBuildAndFirstFramePutUp) {
    const auto& [screen, played] = GetParam();
    played.apply();
    const std::vector<std::string> listed = buildPictures(screen);
    h.run(createScreenScene(screen));
    EXPECT_EQ(listed, eng::TextureCache::get()->imageNames());
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenPictures,
                         ::testing::Combine(::testing::ValuesIn(kScreens), ::testing::ValuesIn(kPlayed)),
                         [](const auto& info) {
                             return std::string(screenName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Screens a player waits on before the next, or stays on a while: the next one's pictures load
// in the wait.
struct LeadIn {
    const char* name;
    ScreenId screen, next;
    double at;  // seconds after the build
};
const LeadIn kLeadIns[] = {
    // First: the main menu's pictures are not kept from a visit before.
    {"the level screen, once up: the main menu", ScreenId::Level, ScreenId::Menu, 0.5},
    {"the level screen, once up: the games link", ScreenId::Level, ScreenId::GamesLink, 0.5},
    {"the loading screen, its last second", ScreenId::Loading, ScreenId::Menu, 9.0},
    {"the main menu, after its opening zoom", ScreenId::Menu, ScreenId::Level, 0.5},
};

TEST_F(LevelFlowTest, ScreensAPlayerWaitsOnLoadTheNextOnesPicturesInTheWait) {
    for (const LeadIn& row : kLeadIns) {
        SCOPED_TRACE(row.name);
        eng::Director::get()->replaceScene(createScreenScene(row.screen));
        h.frame();
        eng::Node* screen = h.firstLayer();
        const double t0 = h.time() - eng::testing::Harness::kFrame;
        const std::vector<std::string>& next = buildPictures(row.next);
        const auto cached = [&next] {
            return std::count_if(next.begin(), next.end(),
                                 [](const std::string& f) { return eng::TextureCache::get()->findImage(f) != nullptr; });
        };
        while (h.time() < t0 + row.at - 0.05) h.frame();
        EXPECT_LT(cached(), static_cast<long>(next.size()));
        h.seconds(0.1);
        EXPECT_EQ(cached(), static_cast<long>(next.size()));
        EXPECT_EQ(h.firstLayer(), screen) << "still the same screen";
    }
}

}  // namespace
}  // namespace level_flow_test
