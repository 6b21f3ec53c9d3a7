// screen_pictures_test.cpp — the pictures loaded ahead of each stage are what its build puts up.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "level_flow_support.h"
#include "navigation.h"

namespace level_flow_test {
namespace {

struct StageCase {
    ScreenId screen;
};
void PrintTo(const StageCase& c, std::ostream* os) { *os << screenName(c.screen); }
const StageCase kStages[] = {{ScreenId::Spa}, {ScreenId::Makeup}, {ScreenId::Dressup}, {ScreenId::Photo}};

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
TEST_P(ScreenPictures, TheListIsWhatTheStagesBuildAndFirstFramePutUp) {
    const ScreenId screen = GetParam().screen;
    h.run(createScreenScene(screen));
    const std::vector<std::string> shown = eng::TextureCache::get()->imageNames();
    EXPECT_EQ(sorted(buildPictures(screen)), shown)
        << screenName(screen) << " puts up these pictures; its list should read:\n" << asTable(shown);
}

INSTANTIATE_TEST_SUITE_P(Stages, ScreenPictures, ::testing::ValuesIn(kStages),
                         [](const auto& info) { return std::string(screenName(info.param.screen)); });

}  // namespace
}  // namespace level_flow_test
