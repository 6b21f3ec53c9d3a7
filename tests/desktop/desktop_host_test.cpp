// The desktop's stand-in host: it answers every row of the game's host call table, and what it
// does for the rows the screens ask for (cards, notes, the squeeze, the quit question).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AdmobHelper.h"
#include "Loading_Screen.h"
#include "cards_support.h"
#include "eng/director.h"
#include "host.h"
#include "host/desktop_host.h"
#include "host/host_show.h"
#include "host_calls.h"
#include "loop/game_input.h"
#include "loop/touch_router.h"
#include "saved_photo.h"

namespace cards_test {
namespace {

class DesktopHostTest : public ::testing::Test {
protected:
    // A host registered as the bridge's lookup; its lines land in `said`.
    DesktopHost& start(bool interactive, HostShow* show = nullptr) {
        DesktopHostConfig config;
        config.interactive = interactive;
        config.show = show;
        config.banner = 0.9f;
        config.picturesDir = h.writableDir() + "/Pictures";
        config.quit = [this] { ++quits; };
        config.playSeconds = [this] { return playSeconds; };
        config.say = [this](const std::string& line) { said.push_back(line); };
        config.reward = [this] { ++rewards; };
        host = std::make_unique<DesktopHost>(config);
        registry = std::make_shared<HostRegistry>();
        host->registerMethods(*registry);
        setHostLookup(registry);
        return *host;
    }
    void TearDown() override {
        setHostLookup(nullptr);
        AdmobHelper::resetForTest();
    }
    HostCards& cards() { return *host->cards(); }

    eng::testing::Harness h;
    std::unique_ptr<DesktopHost> host;
    std::shared_ptr<HostRegistry> registry;
    std::vector<std::string> said;
    int quits = 0, rewards = 0;
    double playSeconds = 0;
};

// Calls a row's host method the way the bridge does; what a "()F" method answers.
float callRow(HostRegistry& registry, const HostCallRow& row) {
    std::unique_ptr<HostMethod> method = registry.find(AppActivityClassName, row.method, row.signature);
    EXPECT_NE(method, nullptr) << row.method << " " << row.signature << " is not answered";
    if (!method) return 0;
    const std::string signature = row.signature;
    if (signature == kFloatSignature) return method->callFloat();
    if (signature == kLongSignature) method->callVoidLong(42);
    else method->callVoid();
    return 0;
}

// Every row gets an answer the player (or the terminal) sees: a card, a note, a line, or the
// squeeze. A row added to the table without one fails here.
TEST_F(DesktopHostTest, AnswersEveryRowOfTheHostCallTable) {
    for (const HostCallRow& row : hostCalls()) {
        SCOPED_TRACE(row.method);
        said.clear();
        start(true);
        const float answer = callRow(*registry, row);
        if (row.call == HostCall::GetScaleView) {
            EXPECT_FLOAT_EQ(answer, 0.9f);
            continue;
        }
        EXPECT_TRUE(cards().isModal() || !said.empty()) << "nothing shown and nothing said";
    }
}

TEST_F(DesktopHostTest, ScriptRunsShowNoCardsButAnswerEveryRow) {
    start(false);
    EXPECT_EQ(host->cards(), nullptr);
    for (const HostCallRow& row : hostCalls()) {
        SCOPED_TRACE(row.method);
        callRow(*registry, row);
    }
    EXPECT_EQ(rewards, 0) << "no video was watched";
    EXPECT_EQ(quits, 0);
}

TEST_F(DesktopHostTest, RowsNoScreenAsksForOnlySayTheyWereCalled) {
    start(true);
    AdmobHelper::showAchievements();
    AdmobHelper::submitScore(5000000123);
    AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN();
    EXPECT_EQ(said, (std::vector<std::string>{"showAchievements called", "Submit_Score 5000000123",
                                              "showChartboost_FULLAD called"}));
    EXPECT_FALSE(cards().isModal());
}

TEST_F(DesktopHostTest, ARewardedVideoWatchedToTheEndRewardsOnce) {
    start(true);
    AdmobHelper::hint_rewarded();
    ASSERT_TRUE(cards().isModal());
    frames(cards(), 299);
    EXPECT_EQ(rewards, 0);
    frames(cards(), 1);
    EXPECT_EQ(rewards, 1);
    AdmobHelper::hint_rewarded();
    press(cards(), "Skip");
    frames(cards(), 600);
    EXPECT_EQ(rewards, 1) << "a skipped video rewards nothing";
}

TEST_F(DesktopHostTest, TheQuitQuestionQuitsOnYesOnly) {
    start(true);
    AdmobHelper::exitDialog();
    press(cards(), "No");
    EXPECT_EQ(quits, 0);
    AdmobHelper::exitDialog();
    press(cards(), "Yes");
    EXPECT_EQ(quits, 1);
}

// The back key on the loading screen asks for the quit card; pressed again, it is the card's
// "no", not one more request of the game's. Enter on the card is its yes.
TEST_F(DesktopHostTest, TheBackKeyOnTheQuitCardIsItsNoAndNotTheGames) {
    start(true);
    GameInput input([](const InputEvent& e) { eng::Director::get()->queueKeyReleased(e.key); }, nullptr);
    TouchRouter router(input, &cards());
    h.run(Loading_Screen::createScene());
    const auto back = [&] {
        router.route({InputEvent::Kind::Key, {}, eng::kKeyBack});
        input.beforeFrame();
        h.frame();
    };
    const auto requests = [&] {
        return std::count(h.traces().begin(), h.traces().end(), std::string("host extiDialog ()V"));
    };
    back();
    EXPECT_TRUE(shows(cards(), "Quit the game?"));
    back();
    EXPECT_FALSE(cards().isModal());
    back();
    EXPECT_TRUE(cards().isModal());
    EXPECT_EQ(requests(), 2) << "one a card, not one a key";
    EXPECT_TRUE(cards().handleKey(HostCards::Key::Enter));
    EXPECT_EQ(quits, 1);
}

TEST_F(DesktopHostTest, TheLevelScreensAdvertisementShowsAtMostOnceAMinuteOfPlay) {
    start(true);
    AdmobHelper::showAdFullScreen();
    ASSERT_TRUE(cards().isModal());
    press(cards(), "Close");
    playSeconds = 30;
    AdmobHelper::showAdFullScreen();
    EXPECT_FALSE(cards().isModal());
    ASSERT_EQ(said.size(), 1u) << "the skip is said";
    playSeconds = 61;
    AdmobHelper::showAdFullScreen();
    EXPECT_TRUE(cards().isModal());
    // The other advertisements are not capped.
    press(cards(), "Close");
    AdmobHelper::showVideo();
    EXPECT_TRUE(cards().isModal());
}

TEST_F(DesktopHostTest, StorePagesAreNotesNamingWhatWouldOpen) {
    const struct {
        void (*call)();
        const char* note;
    } kPages[] = {
        {&AdmobHelper::rateUs, "Thank you for rating Moonlit Style Show!"},
        {&AdmobHelper::moreGames, "More games would open in the store"},
        {&AdmobHelper::game1_link, "Game 1 would open in the store"},
        {&AdmobHelper::game4_link, "Game 4 would open in the store"},
    };
    start(true);
    for (const auto& page : kPages) {
        SCOPED_TRACE(page.note);
        said.clear();
        page.call();
        EXPECT_TRUE(shows(cards(), page.note));
        EXPECT_EQ(said, std::vector<std::string>{page.note});
        EXPECT_FALSE(cards().isModal());
    }
}

// Another front end (the browser page's cards) gets every card and note instead of the desktop's,
// and the store pages by name; a video it reports watched rewards, its yes quits.
struct ShowLog : HostShow {
    std::vector<std::string> shown;
    void showRewardedVideo(std::function<void()> onWatched) override {
        shown.push_back("video");
        onWatched();
    }
    void showAdvert(const std::string& title) override { shown.push_back("advert " + title); }
    void showQuestion(const std::string& text, std::function<void()> onYes) override {
        shown.push_back("question " + text);
        onYes();
    }
    void showNote(const std::string& text) override { shown.push_back("note " + text); }
    void showStorePage(const std::string& text, const std::string& page) override {
        shown.push_back("store " + page + ": " + text);
    }
};

TEST_F(DesktopHostTest, CardsGoToTheHostShowGiven) {
    ShowLog log;
    start(true, &log);
    EXPECT_EQ(host->cards(), nullptr) << "no desktop cards beside the ones given";
    AdmobHelper::hint_rewarded();
    AdmobHelper::showVideo();
    AdmobHelper::rateUs();
    AdmobHelper::moreGames();
    AdmobHelper::game3_link();
    AdmobHelper::exitDialog();
    AdmobHelper::ShareFb();
    EXPECT_EQ(log.shown, (std::vector<std::string>{
                             "video", "advert Advertisement",
                             "store rate: Thank you for rating Moonlit Style Show!",
                             "store more-games: More games would open in the store",
                             "store game3_link: Game 3 would open in the store", "question Quit the game?",
                             "note Nothing to share yet: take a photo first"}));
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(quits, 1);
}

// Saves a picture under the photo's name as the capture does, at the next drawing pass.
void capturePhoto(eng::testing::Harness& h) {
    auto target = eng::RenderTarget::create(8, 8);
    target->saveToFile(kSavedPhotoFile);
    h.frame();
}

TEST_F(DesktopHostTest, TheShareCanBeHandedIn) {
    ShowLog log;
    DesktopHostConfig config;
    config.show = &log;
    std::vector<std::string> asked;
    config.share = [&](const std::string& photo, const std::string& stem) {
        asked = {photo, stem};
        return ShareResult{"given.png", "Handed over"};
    };
    DesktopHost given(config);
    capturePhoto(h);
    EXPECT_EQ(given.sharePicture(), "given.png");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find(kSavedPhotoFile), std::string::npos);
    EXPECT_EQ(asked[1].rfind(kSharedPicturePrefix, 0), 0u) << "a dated name: " << asked[1];
    EXPECT_EQ(log.shown, std::vector<std::string>{"note Handed over"});
}

// Either way the share goes, it hands out only what this run's last capture wrote whole: not a
// file an earlier run left under the photo's name, nor what lies there after a capture failed.
TEST_F(DesktopHostTest, TheShareHandsOutOnlyAPhotoThisRunSavedWhole) {
    std::ofstream(h.writableDir() + "/" + kSavedPhotoFile) << "an earlier run's photo";
    for (const bool handedIn : {false, true}) {
        SCOPED_TRACE(handedIn ? "a share handed in" : "the copy into the pictures folder");
        ShowLog log;
        DesktopHostConfig config;
        config.show = &log;
        const std::string pictures = h.writableDir() + (handedIn ? "/Given" : "/Pictures");
        config.picturesDir = pictures;
        std::vector<std::string> lines;
        config.say = [&lines](const std::string& line) { lines.push_back(line); };
        int asked = 0;
        if (handedIn) {
            config.share = [&asked](const std::string&, const std::string&) {
                ++asked;
                return ShareResult{"given.png", "Handed over"};
            };
        }
        DesktopHost given(config);
        h.restart();  // a new run: the photo there is not its own
        EXPECT_EQ(given.sharePicture(), "");
        h.render().failSavesWith("No space left on device");
        capturePhoto(h);
        h.render().failSavesWith("");
        EXPECT_EQ(given.sharePicture(), "");
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(log.shown, (std::vector<std::string>{"note Nothing to share yet: take a photo first",
                                                       "note Nothing to share: the photo could not be saved"}));
        EXPECT_EQ(lines.size(), 2u) << "the terminal is told too";
        EXPECT_FALSE(std::filesystem::exists(pictures));
        // A capture that is written is handed out.
        capturePhoto(h);
        EXPECT_NE(given.sharePicture(), "");
        EXPECT_EQ(asked, handedIn ? 1 : 0);
    }
}

}  // namespace
}  // namespace cards_test
