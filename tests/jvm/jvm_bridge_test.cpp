// The host bridge against a real JVM: every AdmobHelper operation must reach its Java method by
// exact name and signature, missing methods must leave no exception pending, and the reward
// report must come back from Java, also from a Java thread that is not the main one.
//
// The game's library is the one the JVM loads (System.loadLibrary in the host class); this test
// program links the same library, so it sees the very globals and store the JVM calls change.

#include <gtest/gtest.h>
#include <jni.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "AdmobHelper.h"
#include "eng/director.h"
#include "eng/services.h"
#include "globals.h"
#include "host.h"
#include "jni_host.h"
#include "null_backend.h"

namespace {

constexpr const char* kHostClass = "org/moonlit/styleshow/AppActivity";

//------------------------------------------------------------------------------------------------
// Log capture (lines may come from JNI_OnLoad before any test runs)
//------------------------------------------------------------------------------------------------
std::mutex logMutex;
std::vector<std::string> logLines;

void captureLogs() {
    eng::setLogSink([](const std::string& tag, const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        logLines.push_back(tag + ": " + line);
    });
}

std::vector<std::string> takeLogs() {
    std::lock_guard<std::mutex> lock(logMutex);
    std::vector<std::string> lines;
    lines.swap(logLines);
    return lines;
}

int count(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    for (const std::string& l : lines) n += (l == line);
    return n;
}

//------------------------------------------------------------------------------------------------
// The one JVM of this process, with the host class loaded (and so the game's library)
//------------------------------------------------------------------------------------------------
struct Jvm {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jclass host = nullptr;  // global reference
    std::vector<std::string> loadLogs;
};

Jvm& jvm() {
    static Jvm instance = [] {
        Jvm j;
        std::string classPath = std::string("-Djava.class.path=") + MOONLIT_JVM_CLASSES_DIR;
        std::string libraryPath = std::string("-Djava.library.path=") + MOONLIT_JNI_LIBRARY_DIR;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>(libraryPath.c_str()), nullptr},
            // Fatal on any JNI misuse, such as a call made with an exception pending.
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},
            {const_cast<char*>("-Djava.awt.headless=true"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof(options) / sizeof(options[0]);
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        void* env = nullptr;
        if (JNI_CreateJavaVM(&j.vm, &env, &args) != JNI_OK) {
            ADD_FAILURE() << "JNI_CreateJavaVM failed";
            return j;
        }
        j.env = static_cast<JNIEnv*>(env);
        captureLogs();
        jclass local = j.env->FindClass(kHostClass);  // runs System.loadLibrary -> JNI_OnLoad
        if (!local) {
            j.env->ExceptionDescribe();
            j.env->ExceptionClear();
            ADD_FAILURE() << "host class not found";
            return j;
        }
        j.host = static_cast<jclass>(j.env->NewGlobalRef(local));
        j.env->DeleteLocalRef(local);
        j.loadLogs = takeLogs();
        return j;
    }();
    return instance;
}

// Fails the test when the Java side threw (and clears it, so the JVM stays usable).
bool threw(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << "a Java exception was pending";
    return true;
}

// Calls a static "()Ljava/lang/String;" method of the host class.
std::string callString(const char* method) {
    JNIEnv* env = jvm().env;
    jmethodID id = env->GetStaticMethodID(jvm().host, method, "()Ljava/lang/String;");
    if (threw(env)) return "";
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(jvm().host, id));
    if (threw(env)) return "";
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string result(chars);
    env->ReleaseStringUTFChars(text, chars);
    env->DeleteLocalRef(text);
    return result;
}

void callStaticVoid(const char* method) {
    JNIEnv* env = jvm().env;
    jmethodID id = env->GetStaticMethodID(jvm().host, method, "()V");
    if (threw(env)) return;
    env->CallStaticVoidMethod(jvm().host, id);
    threw(env);
}

void setHostField(const char* field, float value) {
    JNIEnv* env = jvm().env;
    jfieldID id = env->GetStaticFieldID(jvm().host, field, "F");
    if (threw(env)) return;
    env->SetStaticFloatField(jvm().host, id, value);
}

void setHostField(const char* field, bool value) {
    JNIEnv* env = jvm().env;
    jfieldID id = env->GetStaticFieldID(jvm().host, field, "Z");
    if (threw(env)) return;
    env->SetStaticBooleanField(jvm().host, id, value ? JNI_TRUE : JNI_FALSE);
}

//------------------------------------------------------------------------------------------------
// Every operation, with the Java call it must make and its debug line
//------------------------------------------------------------------------------------------------
struct Operation {
    const char* name;
    void (*run)();
    const char* javaCall;
    const char* logLine;  // null: none
};

const Operation kOperations[] = {
    {"hint_rewarded", [] { AdmobHelper::hint_rewarded(); }, "callRewardedVideo", "Android callRewardedVideo"},
    {"showVideo", [] { AdmobHelper::showVideo(); }, "displayVideoAds", "showVideo"},
    {"showAdFullScreen", [] { AdmobHelper::showAdFullScreen(); }, "showFullAd", "Android full screen called"},
    {"AppLovin_FullAd", [] { AdmobHelper::AppLovin_FullAd(); }, "AppLovin_FullAd", "AppLovin_FullAd CALLED"},
    {"exitDialog", [] { AdmobHelper::exitDialog(); }, "extiDialog", nullptr},
    {"moreGames", [] { AdmobHelper::moreGames(); }, "moreGames", nullptr},
    {"rateUs", [] { AdmobHelper::rateUs(); }, "rateUs", nullptr},
    {"shareApp", [] { AdmobHelper::shareApp(); }, "shareApp", nullptr},
    {"ShareFb", [] { AdmobHelper::ShareFb(); }, "shareFb", "ShareFb"},
    {"shareTwitter", [] { AdmobHelper::shareTwitter(); }, "shareTwitter", "shareTwitter"},
    {"game1_link", [] { AdmobHelper::game1_link(); }, "game1_link", nullptr},
    {"game2_link", [] { AdmobHelper::game2_link(); }, "game2_link", nullptr},
    {"game3_link", [] { AdmobHelper::game3_link(); }, "game3_link", nullptr},
    {"game4_link", [] { AdmobHelper::game4_link(); }, "game4_link", nullptr},
    {"showAd", [] { AdmobHelper::showAd(); }, "showAd", nullptr},
    {"hideAd", [] { AdmobHelper::hideAd(); }, "hideAd", nullptr},
    {"Prealod_fullad", [] { AdmobHelper::Prealod_fullad(); }, "Prealod_fullad", nullptr},
    {"game_desc", [] { AdmobHelper::game_desc(); }, "game_desc", nullptr},
    {"playphone_showLederBoard", [] { AdmobHelper::playphone_showLederBoard(); }, "playphone_showLederBoard", nullptr},
    {"playphone_submitscore", [] { AdmobHelper::playphone_submitscore(); }, "playphone_submitscore", nullptr},
    {"SHOW_CHARTBOOST_FULLSCREEN", [] { AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN(); }, "showChartboost_FULLAD", "CHARTBOOST FULLAD CALLED"},
    {"SHOW_SHARTBOOST_MOREAPP", [] { AdmobHelper::SHOW_SHARTBOOST_MOREAPP(); }, "showChartboost_MOREAPP", "CHARTBOOST MOREAPP CALLED"},
    {"SHOW_SHARTBOOST_VIDEO_ADD", [] { AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD(); }, "showChartboost_VIDEO_ADD", "CHARTBOOST VIDEO_ADD CALLED"},
    {"SHOW_SHARTBOOST_REWARDED_VIDEO", [] { AdmobHelper::SHOW_SHARTBOOST_REWARDED_VIDEO(); }, "showChartboost_VIDEOADD", "CHARTBOOST REWARDED_VIDEO CALLED"},
    {"SHOW_ADCOLONY_REWARDED_VIDEO", [] { AdmobHelper::SHOW_ADCOLONY_REWARDED_VIDEO(); }, "Adcolony_V4V_Video", "ADCOLONY REWARDED_VIDEO CALLED"},
    {"APPNEXT_VIDEO_AD", [] { AdmobHelper::APPNEXT_VIDEO_AD(); }, "APPNEXT_VIDEO_AD", "APPNEXT_VIDEO_AD CALLED"},
    {"LeaderBoard", [] { AdmobHelper::LeaderBoard(); }, "viewBoard", "LeaderBoard CALLED"},
    {"viewBoard", [] { AdmobHelper::viewBoard(); }, "showLeaderBoard", "showLeaderBoard"},
    {"isSignedIn", [] { EXPECT_FALSE(AdmobHelper::isSignedIn()); }, "isSignedIn", "isSignedIn"},
    {"signIn", [] { AdmobHelper::signIn(); }, "gameServicesSignIn", "signIn leaderboard"},
    {"signOut", [] { AdmobHelper::signOut(); }, "gameServicesSignOut", "gameServicesSignOut leaderboard"},
    {"submitScore", [] { AdmobHelper::submitScore(int64_t{5000000123}); }, "Submit_Score 5000000123", "Submit_Score leaderboard"},
    {"unlockAchievement", [] { AdmobHelper::unlockAchievement("first_look"); }, "unlockAchievement", "unlockAchievement leaderboard"},
    {"incrementAchievement", [] { AdmobHelper::incrementAchievement("looks", 3); }, "incrementAchievement", "incrementAchievement leaderboard"},
    {"showAchievements", [] { AdmobHelper::showAchievements(); }, "showAchievements", "showAchievements leaderboard"},
    {"showLeaderboards", [] { AdmobHelper::showLeaderboards(); }, "showLeaderBoard", "showLeaderBoard leaderboard"},
    {"showLeaderboard", [] { AdmobHelper::showLeaderboard("weekly"); }, "showLeaderboard", "showLeaderboard leaderboard"},
};

//------------------------------------------------------------------------------------------------
// Fixture: a running engine on the null backend, in the same library the JVM loaded
//------------------------------------------------------------------------------------------------
class JvmBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(jvm().host, nullptr);
        char pattern[] = "/tmp/moonlit_jvm_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        writable_ = pattern;
        eng::EngineSetup setup;
        setup.resourceDir = writable_;
        setup.writableDir = writable_;
        eng::startEngine(setup, std::make_unique<eng::NullRenderBackend>(),
                         std::make_unique<eng::NullAudioBackend>());
        captureLogs();
        resetGlobalsForTest();
        setMainThreadHere();
        callString("takeCalls");
        takeLogs();
    }
    void TearDown() override {
        setHostField("scaleLevel", 1.0f);
        setHostField("throwFromVideo", false);
        resetGlobalsForTest();
        eng::stopEngine();
        std::filesystem::remove_all(writable_);
    }

    // No exception may be left pending by the bridge.
    void expectNothingPending() { EXPECT_FALSE(threw(jvm().env)); }

    std::string writable_;
};

TEST_F(JvmBridge, LoadingTheLibraryKeepsTheVmAndStartsTheGameOnce) {
    EXPECT_EQ(keptJavaVM(), jvm().vm);
    ASSERT_NE(hostLookup(), nullptr);
    ASSERT_EQ(jvm().loadLogs.size(), 1u);
    EXPECT_EQ(jvm().loadLogs[0].rfind("main: ", 0), 0u) << jvm().loadLogs[0];
    EXPECT_NE(eng::Application::get(), nullptr);
}

TEST_F(JvmBridge, EveryOperationReachesItsJavaMethodAndWritesItsLine) {
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        op.run();
        expectNothingPending();
        EXPECT_EQ(callString("takeCalls"), op.javaCall);
        std::vector<std::string> lines = takeLogs();
        if (op.logLine) {
            EXPECT_EQ(lines, std::vector<std::string>{std::string("game: ") + op.logLine});
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

TEST_F(JvmBridge, ScaleFactorFromJavaLandsInScaleView) {
    setHostField("scaleLevel", 0.85f);
    AdmobHelper::getScale_View();
    expectNothingPending();
    EXPECT_EQ(callString("takeCalls"), "getScaleLevel");
    EXPECT_EQ(scale_view, 0.85f);
    EXPECT_EQ(takeLogs(), std::vector<std::string>{"game: Get Scale Height 0.850000"});

    // An answer that would empty the screen is not taken.
    setHostField("scaleLevel", 0.0f);
    AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 0.85f);
}

TEST_F(JvmBridge, AdStateFollowsShowAndHide) {
    AdmobHelper::hideAd();
    EXPECT_FALSE(AdmobHelper::isAdShowing);
    AdmobHelper::showAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
}

TEST_F(JvmBridge, AHostMethodThatThrowsLeavesNothingPending) {
    setHostField("throwFromVideo", true);
    AdmobHelper::showVideo();
    expectNothingPending();
    EXPECT_EQ(callString("takeCalls"), "displayVideoAds");
    EXPECT_EQ(takeLogs(), std::vector<std::string>{"game: showVideo"});
}

// A host whose every method throws: the game launches and plays its loading screen through to
// the main menu (asking for the scale factor every frame, more games, the full-screen ad), then
// every operation runs once more; no exception is ever left pending and the game keeps going.
TEST_F(JvmBridge, AHostWhoseEveryMethodThrowsLeavesTheGameRunning) {
    JNIEnv* env = jvm().env;
    jclass throwing = env->FindClass("org/moonlit/styleshow/ThrowingActivity");
    ASSERT_NE(throwing, nullptr);
    jfieldID thrown = env->GetStaticFieldID(throwing, "thrown", "I");
    ASSERT_NE(thrown, nullptr);
    AppActivityClassName = "org/moonlit/styleshow/ThrowingActivity";

    eng::Application* app = eng::Application::get();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->didFinishLaunching());
    eng::Director* director = eng::Director::get();
    const uint64_t before = director->getFrameCount();
    for (int frame = 0; frame < 15 * 60 && !HasFailure(); ++frame) {
        director->runFrame(1.0 / 60.0);
        expectNothingPending();
    }
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        op.run();
        expectNothingPending();
    }
    EXPECT_EQ(director->getFrameCount() - before, 15u * 60u);
    EXPECT_EQ(scale_view, 1.0f);
    EXPECT_GT(env->GetStaticIntField(throwing, thrown), 10 * 60);  // asked on most frames, and threw
    env->DeleteLocalRef(throwing);
    AppActivityClassName = kHostClass;
}

// Host classes that lack the methods: an empty one, one with the names but other signatures or
// not static, and one that does not exist at all.
TEST_F(JvmBridge, MissingMethodsAreSkippedWithNothingPending) {
    for (const char* hostClass : {"org/moonlit/styleshow/EmptyActivity",
                                  "org/moonlit/styleshow/WrongSignatures",
                                  "org/moonlit/styleshow/NoSuchActivity"}) {
        SCOPED_TRACE(hostClass);
        AppActivityClassName = hostClass;
        scale_view = 1.0f;
        AdmobHelper::isAdShowing = true;
        for (const Operation& op : kOperations) {
            SCOPED_TRACE(op.name);
            op.run();
            expectNothingPending();
            std::vector<std::string> lines = takeLogs();
            if (op.logLine) {
                EXPECT_EQ(lines, std::vector<std::string>{std::string("game: ") + op.logLine});
            } else {
                EXPECT_TRUE(lines.empty());
            }
        }
        AdmobHelper::getScale_View();
        expectNothingPending();
        EXPECT_EQ(scale_view, 1.0f);
        EXPECT_TRUE(AdmobHelper::isAdShowing);  // hideAd found nothing to call
        EXPECT_TRUE(takeLogs().empty());
    }
    AppActivityClassName = kHostClass;
    EXPECT_EQ(callString("takeCalls"), "");
    // The real host is still reachable afterwards.
    AdmobHelper::rateUs();
    EXPECT_EQ(callString("takeCalls"), "rateUs");
}

TEST_F(JvmBridge, RewardReportedFromJavaUnlocksTheFlaggedCategories) {
    get_free_lips_video = 1;
    get_free_shoes_video = 1;
    callStaticVoid("reportReward");
    expectNothingPending();
    eng::Settings* store = eng::Settings::get();
    for (const ItemCategory& category : kItemCategories) {
        const bool flagged = category.rewardFlag == &get_free_lips_video ||
                             category.rewardFlag == &get_free_shoes_video;
        EXPECT_EQ(store->getBool(category.key), flagged) << category.key;
    }
    EXPECT_EQ(count(takeLogs(), "game: get_free_item_video callRewardedVideo"), 1);
}

TEST_F(JvmBridge, RewardReportedFromAnotherJavaThreadRunsOnTheMainThreadNextFrame) {
    get_free_dress_video = 1;
    callStaticVoid("reportRewardFromWorker");
    expectNothingPending();
    eng::Settings* store = eng::Settings::get();
    // Handed over, not run on the worker.
    EXPECT_FALSE(store->getBool("dress"));
    EXPECT_TRUE(takeLogs().empty());

    eng::Director::get()->runFrame(1.0 / 60.0);
    EXPECT_TRUE(store->getBool("dress"));
    EXPECT_EQ(count(takeLogs(), "game: get_free_item_video callRewardedVideo"), 1);

    eng::Director::get()->runFrame(1.0 / 60.0);
    EXPECT_TRUE(takeLogs().empty());  // exactly once
}

}  // namespace
