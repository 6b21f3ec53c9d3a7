// The phone's host activity (android/) driven by the game as on a phone: compiled against
// stand-ins for the system's activity and SDL's, made as the system makes it (which loads the
// game's library), and asked for everything the game asks for. Each host method must return at
// once and have its request done on the UI thread; the squeeze factor answers at once; a rewarded
// video watched comes back through the native entry and is granted on the game's thread.
#include <gtest/gtest.h>
#include <jni.h>


#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AdmobHelper.h"
#include "eng/application.h"
#include "eng/director.h"
#include "eng/engine.h"
#include "eng/settings.h"
#include "globals.h"
#include "host.h"
#include "host_calls.h"
#include "jvm_support.h"

namespace {

using jvmtest::takeLogs;
using jvmtest::threw;

constexpr const char* kRecording = "org/moonlit/jvmtest/android/RecordingActivity";

struct Phone {
    JNIEnv* env = nullptr;
    jclass recording = nullptr;  // global reference
    std::vector<std::string> loadLogs;
};

Phone& phone() {
    static Phone instance = [] {
        Phone p;
        jvmtest::Jvm& j = jvmtest::jvm(MOONLIT_JVM_ANDROID_CLASSES_DIR);
        p.env = j.env;
        if (!j.loader) return p;
        // The stand-in for SDL's activity loads "main" as the library this property names.
        jclass system = p.env->FindClass("java/lang/System");
        jmethodID set = p.env->GetStaticMethodID(system, "setProperty",
                                                 "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
        jstring key = p.env->NewStringUTF("standin.main");
        jstring value = p.env->NewStringUTF("moonlit_style_show");
        jobject old = p.env->CallStaticObjectMethod(system, set, key, value);
        threw(p.env);
        if (old) p.env->DeleteLocalRef(old);
        p.env->DeleteLocalRef(key);
        p.env->DeleteLocalRef(value);
        p.env->DeleteLocalRef(system);
        jclass local = jvmtest::loadClass(j, kRecording);
        if (!local) {
            ADD_FAILURE() << "the recording host activity was not found";
            return p;
        }
        p.recording = static_cast<jclass>(p.env->NewGlobalRef(local));
        p.env->DeleteLocalRef(local);
        jvmtest::callStaticVoid(p.env, p.recording, "create");
        p.loadLogs = takeLogs();
        return p;
    }();
    return instance;
}

std::string call(const char* method) { return jvmtest::callString(phone().env, phone().recording, method); }
void run(const char* method) { jvmtest::callStaticVoid(phone().env, phone().recording, method); }

void squeeze(float level) {
    JNIEnv* env = phone().env;
    jmethodID id = env->GetStaticMethodID(phone().recording, "squeeze", "(F)V");
    if (threw(env)) return;
    env->CallStaticVoidMethod(phone().recording, id, level);
    threw(env);
}

// The request each operation's host method hands to the UI thread.
struct Expected {
    const char* operation;
    const char* request;
};
const Expected kRequests[] = {
    {"hint_rewarded", "CALL_REWARDED_VIDEO"},
    {"showVideo", "DISPLAY_VIDEO_ADS"},
    {"showAdFullScreen", "SHOW_FULL_AD"},
    {"AppLovin_FullAd", "APPLOVIN_FULL_AD"},
    {"exitDialog", "EXIT_DIALOG"},
    {"moreGames", "MORE_GAMES"},
    {"rateUs", "RATE_US"},
    {"shareApp", "SHARE_APP"},
    {"ShareFb", "SHARE_FB"},
    {"shareTwitter", "SHARE_TWITTER"},
    {"game1_link", "GAME1_LINK"},
    {"game2_link", "GAME2_LINK"},
    {"game3_link", "GAME3_LINK"},
    {"game4_link", "GAME4_LINK"},
    {"showAd", "SHOW_AD"},
    {"hideAd", "HIDE_AD"},
    {"Prealod_fullad", "PRELOAD_FULL_AD"},
    {"game_desc", "GAME_DESC"},
    {"playphone_showLederBoard", "PLAYPHONE_SHOW_LEADERBOARD"},
    {"playphone_submitscore", "PLAYPHONE_SUBMIT_SCORE"},
    {"SHOW_CHARTBOOST_FULLSCREEN", "CHARTBOOST_FULL_AD"},
    {"SHOW_SHARTBOOST_MOREAPP", "CHARTBOOST_MORE_APPS"},
    {"SHOW_SHARTBOOST_VIDEO_ADD", "CHARTBOOST_VIDEO_AD"},
    {"SHOW_SHARTBOOST_REWARDED_VIDEO", "CHARTBOOST_REWARDED_VIDEO"},
    {"SHOW_ADCOLONY_REWARDED_VIDEO", "ADCOLONY_REWARDED_VIDEO"},
    {"APPNEXT_VIDEO_AD", "APPNEXT_VIDEO_AD"},
    {"LeaderBoard", "VIEW_BOARD"},
    {"viewBoard", "SHOW_LEADERBOARD_ALL"},
    {"isSignedIn", "IS_SIGNED_IN"},
    {"signIn", "SIGN_IN"},
    {"signOut", "SIGN_OUT"},
    {"submitScore", "SUBMIT_SCORE 5000000123"},
    {"unlockAchievement", "UNLOCK_ACHIEVEMENT"},
    {"incrementAchievement", "INCREMENT_ACHIEVEMENT"},
    {"showAchievements", "SHOW_ACHIEVEMENTS"},
    {"showLeaderboards", "SHOW_LEADERBOARD_ALL"},
    {"showLeaderboard", "SHOW_LEADERBOARD"},
};

// A running engine on the null backend, in the library the activity loaded.
class PhoneHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(phone().recording, nullptr);
        game_.emplace();
        call("takeRequests");
        takeLogs();
    }
    void TearDown() override {
        squeeze(1.0f);
        call("takeRequests");
        game_.reset();
    }
    std::optional<jvmtest::RunningGame> game_;
};

TEST_F(PhoneHost, MakingTheActivityLoadsTheGamesLibraryWhichFindsTheHostActivity) {
    EXPECT_EQ(call("libraries"), "SDL2,SDL2_image,SDL2_mixer,SDL2_ttf,main");
    ASSERT_EQ(phone().loadLogs.size(), 1u);
    EXPECT_EQ(phone().loadLogs[0], "main: moonlit_style_show starting");
    EXPECT_NE(hostLookup(), nullptr);
    EXPECT_NE(eng::Application::get(), nullptr);
}

// Every method the game looks up, by name and signature: the names the keep rules keep.
TEST_F(PhoneHost, TheHostActivityHasAStaticMethodForEveryRowOfTheHostCallTable) {
    JNIEnv* env = phone().env;
    jclass host = jvmtest::loadClass(jvmtest::jvm(MOONLIT_JVM_ANDROID_CLASSES_DIR), "org/moonlit/styleshow/AppActivity");
    ASSERT_NE(host, nullptr);
    for (const HostCallRow& row : hostCalls()) {
        EXPECT_NE(env->GetStaticMethodID(host, row.method, row.signature), nullptr) << row.method << " " << row.signature;
        env->ExceptionClear();  // NoSuchMethodError
    }
    env->DeleteLocalRef(host);
}

TEST_F(PhoneHost, EveryHostMethodReturnsAtOnceAndItsRequestIsDoneOnTheUiThread) {
    ASSERT_EQ(jvmtest::operations().size(), std::size(kRequests));
    // The UI thread busy: a host method that waited for it would never return.
    run("hold");
    std::string expected;
    const std::string output = jvmtest::outputOf([&expected] {
        for (size_t i = 0; i < std::size(kRequests); ++i) {
            const jvmtest::Operation& op = jvmtest::operations()[i];
            ASSERT_STREQ(op.name, kRequests[i].operation);
            op.run();
            EXPECT_FALSE(threw(phone().env)) << op.name;
            expected += std::string(expected.empty() ? "" : "\n") + kRequests[i].request + " on ui";
        }
    });
    EXPECT_EQ(output, "") << "-Xcheck:jni said something";
    run("release");
    EXPECT_EQ(call("takeRequests"), expected);
    // The reward the video brought is granted at the start of the next frame.
    eng::Director::get()->runFrame(1.0 / 60.0);
    EXPECT_EQ(jvmtest::count(takeLogs(), "game: get_free_item_video callRewardedVideo"), 1);
}

TEST_F(PhoneHost, TheSqueezeFactorAnswersAtOnce) {
    run("hold");
    squeeze(0.85f);
    EXPECT_EQ(AdmobHelper::getScale_View(), std::optional<float>(0.85f));
    run("release");
    EXPECT_EQ(call("takeRequests"), "");
}

// A locked lipstick tapped: the video is asked for, watched on the UI thread, reported through
// the native entry, and the category unlocks on the game's thread at the next frame.
TEST_F(PhoneHost, AWatchedRewardedVideoUnlocksTheCategoryOnTheGamesThread) {
    get_free_lips_video = 1;
    AdmobHelper::hint_rewarded();
    EXPECT_EQ(call("takeRequests"), "CALL_REWARDED_VIDEO on ui");
    eng::Settings* store = eng::Settings::get();
    EXPECT_FALSE(store->getBool("makeuplips"));
    eng::Director::get()->runFrame(1.0 / 60.0);
    EXPECT_TRUE(store->getBool("makeuplips"));
}

}  // namespace
