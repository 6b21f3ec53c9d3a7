// The host bridge through the in-process registry: every operation, its host method by exact name
// and signature, its debug line, and what happens when the host lacks the method.

#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "AdmobHelper.h"
#include "game_fixture.h"

namespace {

// Checks the game's calls into its host by running them against an in-process registry. One table
// gives each operation's runner, the host call it must make and the debug line it must log. The
// first three tests walk that table with a host that has its methods, a host that has none, and no
// lookup at all. The fixture's recorders fill `calls` and the harness keeps logs and traces, so
// loops that measure single operations clear those records between rows. The later tests cover
// near-miss registrations, ad state, the accepted scale range, 64-bit scores and an entry that
// removes itself.
struct Operation {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; their arguments are
    // fixed inside them.
    void (*run)();
    const char* hostCall;  // "NAME SIGNATURE" as the recorder sees it
    const char* logLine;   // null: none
};

// Host names are compared as exact strings and can differ from the operation's name: LeaderBoard
// calls viewBoard, while viewBoard calls showLeaderBoard, which showLeaderboards calls too. Only
// submitScore hands the host a value; the arguments of the achievement and showLeaderboard rows
// have no place in a ()V signature. The isSignedIn row carries its own check, so false is expected
// in every test that runs the table.
const Operation kOperations[] = {
    {"hint_rewarded", [] { AdmobHelper::hint_rewarded(); }, "callRewardedVideo ()V", "Android callRewardedVideo"},
    {"showVideo", [] { AdmobHelper::showVideo(); }, "displayVideoAds ()V", "showVideo"},
    {"showAdFullScreen", [] { AdmobHelper::showAdFullScreen(); }, "showFullAd ()V", "Android full screen called"},
    {"AppLovin_FullAd", [] { AdmobHelper::AppLovin_FullAd(); }, "AppLovin_FullAd ()V", "AppLovin_FullAd CALLED"},
    {"exitDialog", [] { AdmobHelper::exitDialog(); }, "extiDialog ()V", nullptr},
    {"moreGames", [] { AdmobHelper::moreGames(); }, "moreGames ()V", nullptr},
    {"rateUs", [] { AdmobHelper::rateUs(); }, "rateUs ()V", nullptr},
    {"shareApp", [] { AdmobHelper::shareApp(); }, "shareApp ()V", nullptr},
    {"ShareFb", [] { AdmobHelper::ShareFb(); }, "shareFb ()V", "ShareFb"},
    {"shareTwitter", [] { AdmobHelper::shareTwitter(); }, "shareTwitter ()V", "shareTwitter"},
    {"game1_link", [] { AdmobHelper::game1_link(); }, "game1_link ()V", nullptr},
    {"game2_link", [] { AdmobHelper::game2_link(); }, "game2_link ()V", nullptr},
    {"game3_link", [] { AdmobHelper::game3_link(); }, "game3_link ()V", nullptr},
    {"game4_link", [] { AdmobHelper::game4_link(); }, "game4_link ()V", nullptr},
    {"showAd", [] { AdmobHelper::showAd(); }, "showAd ()V", nullptr},
    {"hideAd", [] { AdmobHelper::hideAd(); }, "hideAd ()V", nullptr},
    {"Prealod_fullad", [] { AdmobHelper::Prealod_fullad(); }, "Prealod_fullad ()V", nullptr},
    {"game_desc", [] { AdmobHelper::game_desc(); }, "game_desc ()V", nullptr},
    {"playphone_showLederBoard", [] { AdmobHelper::playphone_showLederBoard(); }, "playphone_showLederBoard ()V", nullptr},
    {"playphone_submitscore", [] { AdmobHelper::playphone_submitscore(); }, "playphone_submitscore ()V", nullptr},
    {"SHOW_CHARTBOOST_FULLSCREEN", [] { AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN(); }, "showChartboost_FULLAD ()V", "CHARTBOOST FULLAD CALLED"},
    {"SHOW_SHARTBOOST_MOREAPP", [] { AdmobHelper::SHOW_SHARTBOOST_MOREAPP(); }, "showChartboost_MOREAPP ()V", "CHARTBOOST MOREAPP CALLED"},
    {"SHOW_SHARTBOOST_VIDEO_ADD", [] { AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD(); }, "showChartboost_VIDEO_ADD ()V", "CHARTBOOST VIDEO_ADD CALLED"},
    {"SHOW_SHARTBOOST_REWARDED_VIDEO", [] { AdmobHelper::SHOW_SHARTBOOST_REWARDED_VIDEO(); }, "showChartboost_VIDEOADD ()V", "CHARTBOOST REWARDED_VIDEO CALLED"},
    {"SHOW_ADCOLONY_REWARDED_VIDEO", [] { AdmobHelper::SHOW_ADCOLONY_REWARDED_VIDEO(); }, "Adcolony_V4V_Video ()V", "ADCOLONY REWARDED_VIDEO CALLED"},
    {"APPNEXT_VIDEO_AD", [] { AdmobHelper::APPNEXT_VIDEO_AD(); }, "APPNEXT_VIDEO_AD ()V", "APPNEXT_VIDEO_AD CALLED"},
    {"LeaderBoard", [] { AdmobHelper::LeaderBoard(); }, "viewBoard ()V", "LeaderBoard CALLED"},
    {"viewBoard", [] { AdmobHelper::viewBoard(); }, "showLeaderBoard ()V", "showLeaderBoard"},
    {"isSignedIn", [] { EXPECT_FALSE(AdmobHelper::isSignedIn()); }, "isSignedIn ()V", "isSignedIn"},
    {"signIn", [] { AdmobHelper::signIn(); }, "gameServicesSignIn ()V", "signIn leaderboard"},
    {"signOut", [] { AdmobHelper::signOut(); }, "gameServicesSignOut ()V", "gameServicesSignOut leaderboard"},
    {"submitScore", [] { AdmobHelper::submitScore(int64_t{5000000123}); }, "Submit_Score (J)V 5000000123", "Submit_Score leaderboard"},
    {"unlockAchievement", [] { AdmobHelper::unlockAchievement("first_look"); }, "unlockAchievement ()V", "unlockAchievement leaderboard"},
    {"incrementAchievement", [] { AdmobHelper::incrementAchievement("looks", 3); }, "incrementAchievement ()V", "incrementAchievement leaderboard"},
    {"showAchievements", [] { AdmobHelper::showAchievements(); }, "showAchievements ()V", "showAchievements leaderboard"},
    {"showLeaderboards", [] { AdmobHelper::showLeaderboards(); }, "showLeaderBoard ()V", "showLeaderBoard leaderboard"},
    {"showLeaderboard", [] { AdmobHelper::showLeaderboard("weekly"); }, "showLeaderboard ()V", "showLeaderboard leaderboard"},
};

// A null line becomes an empty list, so comparing it with the whole log also proves that a silent
// operation logged nothing.
std::vector<std::string> linesOf(const Operation& op) {
    return op.logLine ? std::vector<std::string>{op.logLine} : std::vector<std::string>{};
}

// "NAME SIGNATURE" of the host call, without a recorded argument.
std::string methodOf(const Operation& op) {
    std::string call = op.hostCall;
    // For "Submit_Score (J)V 5000000123" the first space is at 12 and the second at 17, so the
    // first 17 characters, "Submit_Score (J)V", remain. "rateUs ()V" has no second space and is
    // returned whole.
    const size_t sig = call.find(' ');
    const size_t arg = call.find(' ', sig + 1);
    return arg == std::string::npos ? call : call.substr(0, arg);
}

using Bridge = GameFixture;

TEST_F(Bridge, EveryOperationCallsItsHostMethodAndWritesItsLine) {
    recordAll();
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        // The recorders append to `calls`, which clearRecords() is not given, so both are emptied
        // to keep the previous row out of the comparisons.
        calls.clear();
        h.clearRecords();
        op.run();
        // Comparing the whole list also catches a second, unwanted host call.
        EXPECT_EQ(calls, std::vector<std::string>{op.hostCall});
        EXPECT_EQ(h.logs(), linesOf(op));
        // The trace names the method and signature without the argument, hence methodOf() instead
        // of hostCall.
        EXPECT_EQ(tracesStartingWith("host"), std::vector<std::string>{"host " + methodOf(op)});
    }
}

// SetUp leaves the registry empty, so each lookup fails. The debug line is still expected, which
// means that it must not depend on finding the method; only the trace changes, to "host-missing".
TEST_F(Bridge, HostOfferingNothingLeavesEveryOperationHarmless) {
    scale_view = 1.0f;
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        h.clearRecords();
        op.run();
        EXPECT_EQ(h.logs(), linesOf(op));
        EXPECT_EQ(tracesStartingWith("host"), std::vector<std::string>{"host-missing " + methodOf(op)});
    }
    h.clearRecords();
    // getScale_View() is not in the table because it returns a value: a missing method gives
    // nullopt and no log line, unlike an answer that was refused.
    EXPECT_EQ(AdmobHelper::getScale_View(), std::nullopt);
    EXPECT_TRUE(h.logs().empty());
    // The table runs showAd before hideAd, so a hideAd that wrongly took effect would leave this
    // false.
    EXPECT_TRUE(AdmobHelper::isAdShowing);  // hideAd found nothing
}

TEST_F(Bridge, NoLookupAtAllIsLikeAnEmptyHost) {
    // Replaces the registry installed by SetUp, so the operations have no object to ask, not
    // merely an empty one.
    setHostLookup(nullptr);
    for (const Operation& op : kOperations) op.run();
    EXPECT_EQ(AdmobHelper::getScale_View(), std::nullopt);
    EXPECT_TRUE(AdmobHelper::isAdShowing);
}

TEST_F(Bridge, MethodsOfAnotherClassOrSignatureAreNotFound) {
    HostRegistry::Method method;
    // Both callbacks record "wrong", so a mistaken match shows up whether the bridge makes a void
    // or a float call.
    method.onVoid = [this] { calls.push_back("wrong"); };
    method.onFloat = [this] {
        calls.push_back("wrong");
        return 0.5f;
    };
    // Each entry misses in one respect: the class here, then the return type (D for F), then the
    // letter case of the name.
    registry->add("org/other/Activity", "callRewardedVideo", "()V", method);
    registry->add(AppActivityClassName, "getScaleLevel", "()D", method);
    registry->add(AppActivityClassName, "showleaderboard", "()V", method);
    AdmobHelper::hint_rewarded();
    EXPECT_EQ(AdmobHelper::getScale_View(), std::nullopt);
    AdmobHelper::showLeaderboard("x");
    EXPECT_TRUE(calls.empty());
}

TEST_F(Bridge, AdStateChangesOnlyWhenTheHostHadTheMethod) {
    // With the registry still empty this call must leave the flag at the true that the reset gave
    // it. After recordAll() the same call finds its method and may clear it.
    AdmobHelper::hideAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
    recordAll();
    AdmobHelper::hideAd();
    EXPECT_FALSE(AdmobHelper::isAdShowing);
    AdmobHelper::showAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
}

// Answers from 0.5 to 1.0 are kept, both ends included; the rest give nullopt and an "ignored"
// line. Repeated wrong answers are logged once, so neighbouring refused rows must differ or the
// count of one line below fails.
TEST_F(Bridge, ScaleAnswerIsKeptOnlyWhenItIsASqueeze) {
    struct Case {
        float answer;
        bool kept;
        // Null where only the start of the line is checked, because the printed text of a NaN
        // varies between C libraries.
        const char* line;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Six decimals hide small differences: 1.0000001f prints as 1.000000 yet lies above 1 and is
    // refused, so the returned optional is checked as well as the line.
    const Case cases[] = {
        {0.85f, true, "Get Scale Height 0.850000"},
        {1.0f, true, "Get Scale Height 1.000000"},
        {0.9f, true, "Get Scale Height 0.900000"},
        {0.5f, true, "Get Scale Height 0.500000"},
        // A banner never takes half the screen or more: such a squeeze is not one.
        {0.0000001f, false, "Get Scale Height ignored 0.000000"},
        {0.49f, false, "Get Scale Height ignored 0.490000"},
        {0.0f, false, "Get Scale Height ignored 0.000000"},
        {-0.5f, false, "Get Scale Height ignored -0.500000"},
        {1.5f, false, "Get Scale Height ignored 1.500000"},
        {1.0000001f, false, "Get Scale Height ignored 1.000000"},
        {nan, false, nullptr},
        {inf, false, "Get Scale Height ignored inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        answerScale(c.answer);
        h.clearRecords();
        // For NaN the expected side is nullopt, so the test never relies on NaN comparing equal to
        // itself.
        EXPECT_EQ(AdmobHelper::getScale_View(), c.kept ? std::optional<float>(c.answer) : std::nullopt);
        // Must be an ASSERT, since the lines below index the first entry.
        ASSERT_EQ(h.logs().size(), 1u);
        if (c.line) EXPECT_EQ(h.logs()[0], c.line);
        else EXPECT_EQ(h.logs()[0].rfind("Get Scale Height ignored", 0), 0u);
    }
}

TEST_F(Bridge, AHostStuckOnAWrongScaleIsLoggedOnce) {
    scale_view = 1.0f;
    h.clearRecords();
    // Eight answers give five lines: the three tiny ones share a line, the two 2.0 share one, the
    // tiny one is logged again because the answer changed, 1.0 is kept and logged, and the last
    // tiny one follows a kept answer.
    const float answers[] = {0.0000001f, 0.0000001f, 0.0000001f, 2.0f, 2.0f, 0.0000001f, 1.0f, 0.0000001f};
    for (float answer : answers) {
        answerScale(answer);
        AdmobHelper::getScale_View();
    }
    // The bridge only returns its answer; the loop drops it, and the global must not have moved.
    EXPECT_EQ(scale_view, 1.0f);
    // A new wrong answer, or one after a kept answer, is logged again.
    EXPECT_EQ(h.logs(), (std::vector<std::string>{
                            "Get Scale Height ignored 0.000000", "Get Scale Height ignored 2.000000",
                            "Get Scale Height ignored 0.000000", "Get Scale Height 1.000000",
                            "Get Scale Height ignored 0.000000"}));
}

TEST_F(Bridge, ScoreIsWidenedToSixtyFourBits) {
    int64_t got = 0;
    HostRegistry::Method method;
    method.onLong = [&got](int64_t v) { got = v; };
    registry->add(AppActivityClassName, "Submit_Score", "(J)V", method);
    // Every 64-bit score arrives whole, also where C++'s long is 32 bits.
    for (int64_t score : {int64_t{-42}, int64_t{5000000123}, std::numeric_limits<int64_t>::max(),
                          std::numeric_limits<int64_t>::min()}) {
        // 5000000123 is above 2^32 = 4294967296, so a cut to 32 bits would deliver 705032827. The
        // negative and extreme values check the sign and the top bits.
        AdmobHelper::submitScore(score);
        EXPECT_EQ(got, score);
    }
}

// The list a JNI lookup resolves up front names every host method and nothing else.
TEST_F(Bridge, HostMethodListNamesEveryHostMethod) {
    // Sets make the comparison independent of list order, and the std::string pairs compare text
    // instead of pointers. A new host method therefore has to be added to both kHostMethods and
    // the list behind hostMethodNames().
    std::set<std::pair<std::string, std::string>> expected, listed;
    for (const HostMethodName& m : kHostMethods) expected.emplace(m.name, m.signature);
    std::vector<HostMethodName> names = hostMethodNames();
    for (const HostMethodName& m : names) listed.emplace(m.name, m.signature);
    EXPECT_EQ(listed, expected);
}

TEST_F(Bridge, RegistryMethodStaysCallableWhileItRemovesItself) {
    int called = 0;
    HostRegistry::Method method;
    method.onVoid = [this, &called] {
        registry->remove(AppActivityClassName, "rateUs", "()V");
        // Runs after the entry is gone and still uses the captured reference, so the callable must
        // stay alive until it returns, even though the registry has dropped it.
        ++called;
    };
    registry->add(AppActivityClassName, "rateUs", "()V", method);
    AdmobHelper::rateUs();
    // Finds no entry any more, so the counter stays at 1.
    AdmobHelper::rateUs();
    EXPECT_EQ(called, 1);
}

}  // namespace
