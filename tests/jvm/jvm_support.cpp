// jvm_support.cpp — the JVM tests' JVM and shared pieces (see jvm_support.h).
#include "jvm_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "AdmobHelper.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "host.h"
#include "null_backend.h"
#include "test_reset.h"

namespace jvmtest {

namespace {
// Guards logLines. Lines arrive on whichever thread writes them, among them native threads the
// tests start, while takeLogs empties the store from the test's own thread.
std::mutex logMutex;
std::vector<std::string> logLines;
}  // namespace

//------------------------------------------------------------------------------------------------
// Log capture
//------------------------------------------------------------------------------------------------
void captureLogs() {
    // Lines are kept as "tag: text", so tag "game" with text "showVideo" becomes "game:
    // showVideo". The tests compare whole lines in this form, so a change here breaks their
    // expectations.
    eng::setLogSink([](const std::string& tag, const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        logLines.push_back(tag + ": " + line);
    });
}

std::vector<std::string> takeLogs() {
    std::lock_guard<std::mutex> lock(logMutex);
    std::vector<std::string> lines;
    // The swap leaves the store empty, so a caller gets just the lines written since the last
    // take. Tests also call this for that effect alone, to drop setup noise before the step they
    // check.
    lines.swap(logLines);
    return lines;
}

int count(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    // Counts exact whole-line matches, tag prefix included; the comparison adds 1 or 0.
    for (const std::string& l : lines) n += (l == line);
    return n;
}

//------------------------------------------------------------------------------------------------
// The JVM
//------------------------------------------------------------------------------------------------
Jvm& jvm(const char* classesDir) {
    // Built on the first call and kept for the whole process, since a process can hold only one
    // JVM. classesDir therefore matters on the first call only. When a step fails, the partly
    // filled struct is returned and kept: without a loader, boot and loader both stay null, and
    // loadClass tests for that.
    static Jvm instance = [classesDir] {
        Jvm j;
        // Only Boot is on the class path; it loads the test's classes with a loader of their own.
        std::string classPath = std::string("-Djava.class.path=") + MOONLIT_JVM_BOOT_DIR;
        std::string libraryPath = std::string("-Djava.library.path=") + MOONLIT_JNI_LIBRARY_DIR;
        // The options point into classPath and libraryPath, so both strings must stay alive and
        // unchanged until JNI_CreateJavaVM returns.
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
        // An option this JVM does not know makes creation fail instead of being silently dropped.
        args.ignoreUnrecognized = JNI_FALSE;
        void* env = nullptr;
        // The calling thread becomes the JVM's main thread, and the env filled in here is valid on
        // that thread only.
        if (JNI_CreateJavaVM(&j.vm, &env, &args) != JNI_OK) {
            ADD_FAILURE() << "JNI_CreateJavaVM failed";
            return j;
        }
        j.env = static_cast<JNIEnv*>(env);
        // Set before any host class is loaded, so that what the game's library logs while loading
        // is already in the store when the host class is ready.
        captureLogs();
        jclass boot = j.env->FindClass("org/moonlit/jvmtest/Boot");
        // Looked up only if the class was found: after a failed FindClass an exception is pending,
        // and a further lookup would be JNI misuse. Either failure ends in the one branch below.
        jmethodID loaderOf = boot ? j.env->GetStaticMethodID(boot, "loader",
                                                             "(Ljava/lang/String;)Ljava/lang/ClassLoader;")
                                  : nullptr;
        if (!loaderOf) {
            j.env->ExceptionDescribe();
            j.env->ExceptionClear();
            ADD_FAILURE() << "Boot class not found";
            return j;
        }
        jstring dir = j.env->NewStringUTF(classesDir);
        jobject loader = j.env->CallStaticObjectMethod(boot, loaderOf, dir);
        j.env->DeleteLocalRef(dir);
        if (!loader || j.env->ExceptionCheck()) {
            j.env->ExceptionDescribe();
            j.env->ExceptionClear();
            ADD_FAILURE() << "no class loader for the test's classes";
            return j;
        }
        // Global references stay valid across threads and calls. The local ones are deleted by
        // hand because this native thread has no Java frame whose return would free them.
        j.boot = static_cast<jclass>(j.env->NewGlobalRef(boot));
        j.loader = j.env->NewGlobalRef(loader);
        j.env->DeleteLocalRef(boot);
        j.env->DeleteLocalRef(loader);
        return j;
    }();
    return instance;
}

jclass loadClass(const Jvm& j, const char* path) {
    JNIEnv* env = j.env;
    if (!env || !j.loader) return nullptr;
    // Class loaders want dotted names where JNI uses slashes: "org/moonlit/styleshow/AppActivity"
    // becomes "org.moonlit.styleshow.AppActivity".
    std::string dotted(path);
    for (char& c : dotted) {
        if (c == '/') c = '.';
    }
    jmethodID load = env->GetStaticMethodID(j.boot, "load",
                                            "(Ljava/lang/ClassLoader;Ljava/lang/String;)Ljava/lang/Class;");
    jstring name = env->NewStringUTF(dotted.c_str());
    auto cls = static_cast<jclass>(env->CallStaticObjectMethod(j.boot, load, j.loader, name));
    env->DeleteLocalRef(name);
    // A class that cannot be loaded yields null with the exception printed and cleared, but no
    // test failure is recorded here; callers must check. On success the caller owns a local
    // reference.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        return nullptr;
    }
    return cls;
}

//------------------------------------------------------------------------------------------------
// Calls
//------------------------------------------------------------------------------------------------
bool threw(JNIEnv* env) {
    // Besides answering, this prints and clears the exception and fails the running test. Clearing
    // matters because few JNI calls are allowed while one is pending.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << "a Java exception was pending";
    return true;
}

std::string callString(JNIEnv* env, jclass cls, const char* method) {
    jmethodID id = env->GetStaticMethodID(cls, method, "()Ljava/lang/String;");
    // An empty result can mean a failure or a truly empty answer; only the failure is also
    // recorded, by threw. The method called must return a string, not null.
    if (threw(env)) return "";
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, id));
    if (threw(env)) return "";
    const char* chars = env->GetStringUTFChars(text, nullptr);
    // Copied before the release, after which chars is no longer valid.
    std::string result(chars);
    env->ReleaseStringUTFChars(text, chars);
    env->DeleteLocalRef(text);
    return result;
}

void callStaticVoid(JNIEnv* env, jclass cls, const char* method) {
    jmethodID id = env->GetStaticMethodID(cls, method, "()V");
    if (threw(env)) return;
    env->CallStaticVoidMethod(cls, id);
    // Called for its effect, so the answer is dropped: an exception from the Java method is
    // recorded and cleared before returning.
    threw(env);
}

std::string outputOf(const std::function<void()>& body) {
    // Empties the buffers first, so text printed earlier does not end up in the capture.
    std::fflush(stdout);
    std::fflush(stderr);
    char path[] = "/tmp/moonlit_jvm_out_XXXXXX";
    const int file = mkstemp(path);
    if (file < 0) {
        ADD_FAILURE() << "no temporary file";
        return "";
    }
    // Redirection works on descriptors 1 and 2 rather than on C++ streams, so the JVM's own
    // messages, such as -Xcheck:jni warnings, are caught too. The duplicates keep the real outputs
    // for restoring.
    const int out = dup(1), err = dup(2);
    dup2(file, 1);
    dup2(file, 2);
    body();
    // Flushed while still redirected; otherwise text buffered by body would go to the real output
    // and be missing from the result.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    close(file);
    // Reopened by path to read from the start, as the descriptor's offset stood at the end of what
    // was written.
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path);
    return text;
}

//------------------------------------------------------------------------------------------------
// The game in the library
//------------------------------------------------------------------------------------------------
RunningGame::RunningGame() {
    // mkdtemp replaces the X's in place, so this must be a writable array. Each game gets a fresh
    // folder, and settings saved by one test cannot reach the next.
    char pattern[] = "/tmp/moonlit_jvm_XXXXXX";
    if (!mkdtemp(pattern)) ADD_FAILURE() << "no temporary folder";
    writable_ = pattern;
    eng::EngineSetup setup;
    setup.resourceDir = MOONLIT_RESOURCE_DIR;
    setup.writableDir = writable_;
    eng::startEngine(setup, std::make_unique<eng::NullRenderBackend>(), std::make_unique<eng::NullAudioBackend>());
    // Set again after the engine has started, so lines reach takeLogs whatever the start did with
    // the sink.
    captureLogs();
    resetGameForTest();
    setMainThreadHere();
}

RunningGame::~RunningGame() {
    // The game's globals outlive the engine, so they are reset at both ends of a run, here while
    // the engine is still up.
    resetGameForTest();
    eng::stopEngine();
    std::error_code ec;
    // The error_code form does not throw on a failed removal, which would end the process from
    // inside a destructor.
    std::filesystem::remove_all(writable_, ec);
}

//------------------------------------------------------------------------------------------------
// Operations
//------------------------------------------------------------------------------------------------
const std::vector<Operation>& operations() {
    // Each row holds a label, the call, the text the Java host records for it, and the log line
    // without its tag, or null when none is written. Java names are matched by exact spelling and
    // may differ from the C++ ones: exitDialog reaches "extiDialog", and LeaderBoard reaches
    // "viewBoard" while viewBoard reaches "showLeaderBoard". The score 5000000123 lies above the
    // 32-bit limit of 2147483647, so a cut to 32 bits would show up as 705032827.
    static const std::vector<Operation> all = {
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
    return all;
}

}  // namespace jvmtest
