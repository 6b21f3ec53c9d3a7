// screen_pictures_test.cpp — the pictures loaded ahead of a screen are what its build puts up.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "eng/sprite.h"
#include "level_flow_support.h"
#include "navigation.h"

namespace level_flow_test {
namespace {

struct StageCase {
    ScreenId screen;
};
void PrintTo(const StageCase& c, std::ostream* os) { *os << screenName(c.screen); }
const StageCase kStages[] = {{ScreenId::Menu},  {ScreenId::Level},   {ScreenId::GamesLink}, {ScreenId::Spa},
                             {ScreenId::Makeup}, {ScreenId::Dressup}, {ScreenId::Photo}};

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The list as it would be pasted into screen_pictures.cpp: the ten items of a category (names
// numbered 1..10 with the same text around the number) are one pattern row.
std::string asTable(const std::vector<std::string>& names) {
    const std::regex numbered("^(.*?)([0-9]+)([^0-9].*)$");
    std::map<std::pair<std::string, std::string>, std::vector<int>> runs;
    for (const std::string& n : names) {
        std::smatch m;
        if (std::regex_match(n, m, numbered)) runs[{m[1], m[3]}].push_back(std::stoi(m[2]));
    }
    std::string out;
    std::set<std::pair<std::string, std::string>> written;
    for (const std::string& n : names) {
        std::smatch m;
        if (std::regex_match(n, m, numbered)) {
            const std::pair<std::string, std::string> key{m[1], m[3]};
            std::vector<int> numbers = runs[key];
            std::sort(numbers.begin(), numbers.end());
            bool oneToTen = numbers.size() == 10;
            for (size_t i = 0; i < numbers.size(); ++i) oneToTen = oneToTen && numbers[i] == static_cast<int>(i) + 1;
            if (oneToTen) {
                if (written.insert(key).second)
                    out += "    {\"" + key.first + "%d" + key.second + "\", " + std::to_string(numbers.size()) + "},\n";
                continue;
            }
        }
        out += "    {\"" + n + "\"},\n";
    }
    return out;
}

class ScreenPictures : public LevelFlowTest, public ::testing::WithParamInterface<StageCase> {};

// A picture the build puts up and the list lacks is decoded in the stage's first frame, the
// hitch the list is for; one listed that the build does not show is decoded for nothing.
// Also with a look carried in, which the stages open with: then the list names its items.
TEST_P(ScreenPictures, TheListIsWhatTheStagesBuildAndFirstFramePutUp) {
    const ScreenId screen = GetParam().screen;
    for (const bool carried : {false, true}) {
        SCOPED_TRACE(carried ? "a look carried in" : "nothing chosen yet");
        int n = 0;
        for (const ItemCategory& c : kItemCategories)
            if (c.carried) *c.carried = carried ? 2 + n++ % 9 : 0;
        h.restart();
        h.run(createScreenScene(screen));
        const std::vector<std::string> shown = eng::TextureCache::get()->imageNames();
        EXPECT_EQ(sorted(buildPictures(screen)), shown)
            << screenName(screen) << " puts up these pictures; its list should read:\n" << asTable(shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenPictures, ::testing::ValuesIn(kStages),
                         [](const auto& info) { return std::string(screenName(info.param.screen)); });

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
