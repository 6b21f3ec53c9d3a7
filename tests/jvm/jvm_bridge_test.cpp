// The host bridge against a real JVM: every AdmobHelper operation must reach its Java method by
// exact name and signature, missing methods must leave no exception pending, and the reward
// report must come back from Java, also from a Java thread that is not the main one.
//
// The game's library is the one the JVM loads (System.loadLibrary in the host class); this test
// program links the same library, so it sees the very globals and store the JVM calls change.

#include <gtest/gtest.h>
#include <jni.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AdmobHelper.h"
#include "Makeup_screen_playarea.h"
#include "eng/application.h"
#include "eng/director.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "eng/math.h"
#include "eng/node.h"
#include "eng/settings.h"
#include "eng/sprite.h"
#include "globals.h"
#include "host.h"
#include "host_calls.h"
#include "jni_host.h"
#include "null_backend.h"
#include "test_reset.h"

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
    jclass boot = nullptr;     // global reference
    jobject loader = nullptr;  // global reference: the loader of the host classes
    jclass host = nullptr;     // global reference
    std::vector<std::string> loadLogs;
};

// A test host class by slash-separated path, loaded (and initialised) through the host classes'
// own loader; a local reference, or null.
jclass loadHostClass(JNIEnv* env, jclass boot, jobject loader, const char* path) {
    std::string dotted(path);
    for (char& c : dotted) {
        if (c == '/') c = '.';
    }
    jmethodID load = env->GetStaticMethodID(boot, "load",
                                            "(Ljava/lang/ClassLoader;Ljava/lang/String;)Ljava/lang/Class;");
    jstring name = env->NewStringUTF(dotted.c_str());
    auto cls = static_cast<jclass>(env->CallStaticObjectMethod(boot, load, loader, name));
    env->DeleteLocalRef(name);
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        return nullptr;
    }
    return cls;
}

Jvm& jvm() {
    static Jvm instance = [] {
        Jvm j;
        // Only Boot is on the class path; it loads the host classes with a loader of their own.
        std::string classPath = std::string("-Djava.class.path=") + MOONLIT_JVM_BOOT_DIR;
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
        jclass boot = j.env->FindClass("org/moonlit/jvmtest/Boot");
        jmethodID loaderOf = boot ? j.env->GetStaticMethodID(boot, "loader",
                                                             "(Ljava/lang/String;)Ljava/lang/ClassLoader;")
                                  : nullptr;
        if (!loaderOf) {
            j.env->ExceptionDescribe();
            j.env->ExceptionClear();
            ADD_FAILURE() << "Boot class not found";
            return j;
        }
        jstring dir = j.env->NewStringUTF(MOONLIT_JVM_CLASSES_DIR);
        jobject loader = j.env->CallStaticObjectMethod(boot, loaderOf, dir);
        j.env->DeleteLocalRef(dir);
        if (!loader || j.env->ExceptionCheck()) {
            j.env->ExceptionDescribe();
            j.env->ExceptionClear();
            ADD_FAILURE() << "no class loader for the host classes";
            return j;
        }
        j.boot = static_cast<jclass>(j.env->NewGlobalRef(boot));
        j.loader = j.env->NewGlobalRef(loader);
        j.env->DeleteLocalRef(boot);
        j.env->DeleteLocalRef(loader);
        // Initialising the host class runs System.loadLibrary, and so JNI_OnLoad.
        jclass local = loadHostClass(j.env, j.boot, j.loader, kHostClass);
        if (!local) {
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

jclass loadHostClass(const char* path) {
    return loadHostClass(jvm().env, jvm().boot, jvm().loader, path);
}

// Fails the test when the Java side threw (and clears it, so the JVM stays usable).
bool threw(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << "a Java exception was pending";
    return true;
}

// Calls a static "()Ljava/lang/String;" method of the host class (or of `cls`).
std::string callString(const char* method, jclass cls = nullptr) {
    JNIEnv* env = jvm().env;
    if (!cls) cls = jvm().host;
    jmethodID id = env->GetStaticMethodID(cls, method, "()Ljava/lang/String;");
    if (threw(env)) return "";
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, id));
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

// Everything written to the process's standard output and error while `body` runs: where the
// JVM's -Xcheck:jni warnings go.
std::string outputOf(const std::function<void()>& body) {
    std::fflush(stdout);
    std::fflush(stderr);
    char path[] = "/tmp/moonlit_jvm_out_XXXXXX";
    const int file = mkstemp(path);
    if (file < 0) {
        ADD_FAILURE() << "no temporary file";
        return "";
    }
    const int out = dup(1), err = dup(2);
    dup2(file, 1);
    dup2(file, 2);
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    close(file);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path);
    return text;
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
        setup.resourceDir = MOONLIT_RESOURCE_DIR;
        setup.writableDir = writable_;
        eng::startEngine(setup, std::make_unique<eng::NullRenderBackend>(),
                         std::make_unique<eng::NullAudioBackend>());
        captureLogs();
        resetGameForTest();
        setMainThreadHere();
        callString("takeCalls");
        takeLogs();
    }
    void TearDown() override {
        setHostField("scaleLevel", 1.0f);
        setHostField("throwFromVideo", false);
        setHostField("rewardWhenAsked", false);
        resetGameForTest();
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

// The test host class answers every row of the game's host call table, by name and signature.
TEST_F(JvmBridge, TheHostClassHasAStaticMethodForEveryRowOfTheHostCallTable) {
    for (const HostCallRow& row : hostCalls()) {
        EXPECT_NE(jvm().env->GetStaticMethodID(jvm().host, row.method, row.signature), nullptr)
            << row.method << " " << row.signature;
        jvm().env->ExceptionClear();  // NoSuchMethodError
    }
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
    EXPECT_EQ(AdmobHelper::getScale_View(), std::optional<float>(0.85f));
    expectNothingPending();
    EXPECT_EQ(callString("takeCalls"), "getScaleLevel");
    EXPECT_EQ(takeLogs(), std::vector<std::string>{"game: Get Scale Height 0.850000"});

    // An answer that would empty the screen is not taken.
    setHostField("scaleLevel", 0.0f);
    EXPECT_EQ(AdmobHelper::getScale_View(), std::nullopt);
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
    jclass throwing = loadHostClass("org/moonlit/styleshow/ThrowingActivity");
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
        EXPECT_EQ(AdmobHelper::getScale_View(), std::nullopt);
        expectNothingPending();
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

// The setting is a phone's: the host classes live in the app's own class loader, out of reach of
// FindClass from a thread with no Java frames, so everything the bridge uses was kept at load.
TEST_F(JvmBridge, HostClassIsOutOfFindClassReachAsOnAPhone) {
    JNIEnv* env = jvm().env;
    EXPECT_EQ(env->FindClass(kHostClass), nullptr);
    env->ExceptionClear();
    AdmobHelper::rateUs();
    EXPECT_EQ(callString("takeCalls"), "rateUs");
}

// A thread the JVM did not start (the engine's own thread on a phone): its calls reach the host,
// it is attached under its name, and it is detached again when it ends.
TEST_F(JvmBridge, HostCallsFromANativeThreadReachTheHostAndTheThreadIsDetachedAtItsEnd) {
    setHostField("scaleLevel", 0.9f);
    std::optional<float> factor;
    std::thread native([&factor] {
        AdmobHelper::rateUs();
        factor = AdmobHelper::getScale_View();
        AdmobHelper::submitScore(int64_t{5000000123});
    });
    native.join();
    expectNothingPending();
    EXPECT_EQ(callString("takeCalls"), "rateUs\ngetScaleLevel\nSubmit_Score 5000000123");
    EXPECT_EQ(callString("lastCaller"), "moonlit-native");
    EXPECT_EQ(factor, std::optional<float>(0.9f));
    EXPECT_EQ(takeLogs(), (std::vector<std::string>{"game: Get Scale Height 0.900000",
                                                   "game: Submit_Score leaderboard"}));
    const std::string live = callString("liveThreads", jvm().boot);
    EXPECT_EQ(live.find("moonlit-native"), std::string::npos) << live;
}

// A thousand rounds of calls, on the JVM's own thread and on a native one, found and missing
// methods alike: the method ids come from the cache (no VM lookup), and no local reference is
// left behind, which -Xcheck:jni would report as the thread's table outgrowing its capacity.
TEST_F(JvmBridge, AThousandCallsNeitherLookUpAgainNorGrowTheLocalReferenceTable) {
    auto* lookup = dynamic_cast<JniHostLookup*>(hostLookup());
    ASSERT_NE(lookup, nullptr);
    auto rounds = [] {
        for (int i = 0; i < 1000; ++i) {
            AdmobHelper::rateUs();
            AdmobHelper::getScale_View();
            AdmobHelper::submitScore(i);
        }
    };
    rounds();  // the first round may resolve what JNI_OnLoad did not
    callString("takeCalls");
    const int before = lookup->vmLookups();
    const std::string output = outputOf([&] {
        rounds();
        std::thread native(rounds);
        native.join();
        // A host class without the methods: each found missing once, then remembered.
        AppActivityClassName = "org/moonlit/styleshow/EmptyActivity";
        rounds();
        AppActivityClassName = kHostClass;
    });
    expectNothingPending();
    EXPECT_EQ(output, "");
    EXPECT_EQ(lookup->vmLookups() - before, 4);  // EmptyActivity and its three methods
    const std::string calls = callString("takeCalls");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n') + 1, 2 * 3 * 1000);
    takeLogs();
}

// The whole road of a reward on a real stage: a tap on a locked lens asks the host for a video,
// the host's ad thread reports it watched through the exported native entry, the report is
// handed to the main thread, and on the next frame the stage unlocks; the lens then goes on.
TEST_F(JvmBridge, RewardThroughTheExportedEntryUnlocksTheTappedItemOnTheMakeupStage) {
    setHostField("rewardWhenAsked", true);
    eng::Director* director = eng::Director::get();
    auto frames = [director](int n) {
        for (int i = 0; i < n; ++i) director->runFrame(1.0 / 60.0);
    };
    // Taps `node` at a point that lies on none of the stage's other controls (the hit tests run
    // for every touch, so a point shared with another thumbnail would hit both).
    Makeup_screen_playarea* stage = nullptr;
    auto tap = [&](const eng::Node* node) {
        std::vector<eng::Rect> others;
        std::function<void(eng::Node*)> collect = [&](eng::Node* n) {
            if (n != node && n->kind() == std::string("MenuItem")) others.push_back(n->getWorldBoundingBox());
            for (eng::Node* child : n->getChildren()) collect(child);
        };
        collect(director->getRunningScene());
        for (const eng::Node* n : {stage->next_arrow, stage->back_arrow, stage->video_button}) {
            if (n != node) others.push_back(n->getWorldBoundingBox());
        }
        for (int row = 0; row < stage->categoryCount(); ++row) {
            const ItemStage::Category& c = stage->category(row);
            if (*c.button != node) others.push_back((*c.button)->getWorldBoundingBox());
            for (int k = 1; k <= 10; ++k) {
                if (c.items[k] != node) others.push_back(c.items[k]->getWorldBoundingBox());
            }
        }
        const eng::Rect box = node->getWorldBoundingBox();
        std::optional<eng::Vec2> free;
        for (int i = 1; i < 16 && !free; ++i) {
            for (int j = 1; j < 16 && !free; ++j) {
                const eng::Vec2 p{box.minX() + box.size.width * i / 16, box.minY() + box.size.height * j / 16};
                if (std::none_of(others.begin(), others.end(), [p](const eng::Rect& o) { return o.containsPoint(p); })) {
                    free = p;
                }
            }
        }
        ASSERT_TRUE(free.has_value()) << "no free point on " << node->dumpName();
        const eng::Vec2 at = *free;
        director->queueTouchDown(0, at);
        frames(1);
        director->queueTouchUp(0, at);
        frames(1);
    };
    // The view the game's launch sets up, before the first screen is built.
    eng::View* view = eng::View::createWithName("moonlit_style_show");
    view->setFrameSize(kDesignWidth, kDesignHeight);
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::ExactFit);
    director->setView(view);
    director->runWithScene(Makeup_screen_playarea::createScene());
    frames(2);
    // The host calls but the squeeze factor, which the stage asks for every frame.
    auto requests = [] {
        std::string kept;
        std::istringstream calls(callString("takeCalls"));
        for (std::string call; std::getline(calls, call);) {
            if (call != "getScaleLevel") kept += (kept.empty() ? "" : "\n") + call;
        }
        return kept;
    };
    stage = dynamic_cast<Makeup_screen_playarea*>(director->getRunningScene()->getChildren().front());
    ASSERT_NE(stage, nullptr);
    const ItemStage::Category& lens = stage->category(0);
    tap(*lens.button);  // the lens category opens
    frames(60);
    tap(stage->next_arrow);  // items 6 to 10
    frames(60);
    takeLogs();
    callString("takeCalls");

    tap(lens.items[8]);
    EXPECT_EQ(get_free_lens_video, 1);
    EXPECT_EQ(requests(), "callRewardedVideo");
    EXPECT_EQ(callString("lastCaller"), "main");
    eng::Settings* store = eng::Settings::get();
    std::vector<std::string> lines = takeLogs();
    EXPECT_EQ(count(lines, "game: Android callRewardedVideo"), 1);
    if (count(lines, "game: get_free_item_video callRewardedVideo") == 0) {
        // Reported from the ad thread: granted at the start of the next frame.
        EXPECT_FALSE(store->getBool("makeuplens"));
        frames(1);
        EXPECT_EQ(count(takeLogs(), "game: get_free_item_video callRewardedVideo"), 1);
    }
    EXPECT_TRUE(store->getBool("makeuplens"));
    frames(1);
    for (int k = 1; k <= 5; ++k) {  // the marks of items 6 to 10
        EXPECT_EQ(lens.marks[k]->getPosition().x, 2000.0f) << k;
        EXPECT_EQ(lens.marks[k]->getPosition().y, 2000.0f) << k;
    }
    frames(120);  // the first tap's touch gate
    tap(lens.items[8]);
    EXPECT_EQ(stage->lens_layer->getFileName(), "Lence 8_Use_lumorix.png");
    EXPECT_EQ(lence_count, 8);
    EXPECT_EQ(requests(), "");  // unlocked: no second video asked for
    expectNothingPending();
}

}  // namespace
