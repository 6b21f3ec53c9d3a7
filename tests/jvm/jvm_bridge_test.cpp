// The host bridge against a real JVM: every AdmobHelper operation must reach its Java method by
// exact name and signature, missing methods must leave no exception pending, and the reward
// report must come back from Java, also from a Java thread that is not the main one.
//
// The game's library is the one the JVM loads (System.loadLibrary in the host class); this test
// program links the same library, so it sees the very globals and store the JVM calls change.

#include <gtest/gtest.h>
#include <jni.h>


#include <algorithm>
#include <functional>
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
#include "jvm_support.h"

namespace {

constexpr const char* kHostClass = "org/moonlit/styleshow/AppActivity";

using jvmtest::count;
using jvmtest::operations;
using jvmtest::Operation;
using jvmtest::outputOf;
using jvmtest::takeLogs;
using jvmtest::threw;

//------------------------------------------------------------------------------------------------
// The one JVM of this process, with the host class loaded (and so the game's library)
//------------------------------------------------------------------------------------------------
struct HostJvm {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jclass boot = nullptr;  // global reference
    jclass host = nullptr;  // global reference
    std::vector<std::string> loadLogs;
};

HostJvm& jvm() {
    static HostJvm instance = [] {
        HostJvm h;
        jvmtest::Jvm& j = jvmtest::jvm(MOONLIT_JVM_CLASSES_DIR);
        h.vm = j.vm;
        h.env = j.env;
        h.boot = j.boot;
        // Initialising the host class runs System.loadLibrary, and so JNI_OnLoad.
        jclass local = jvmtest::loadClass(j, kHostClass);
        if (!local) {
            ADD_FAILURE() << "host class not found";
            return h;
        }
        h.host = static_cast<jclass>(h.env->NewGlobalRef(local));
        h.env->DeleteLocalRef(local);
        h.loadLogs = takeLogs();
        return h;
    }();
    return instance;
}

jclass loadHostClass(const char* path) { return jvmtest::loadClass(jvmtest::jvm(MOONLIT_JVM_CLASSES_DIR), path); }

// Calls a static "()Ljava/lang/String;" method of the host class (or of `cls`).
std::string callString(const char* method, jclass cls = nullptr) {
    return jvmtest::callString(jvm().env, cls ? cls : jvm().host, method);
}

void callStaticVoid(const char* method) { jvmtest::callStaticVoid(jvm().env, jvm().host, method); }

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
// Fixture: a running engine on the null backend, in the same library the JVM loaded
//------------------------------------------------------------------------------------------------
class JvmBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(jvm().host, nullptr);
        game_.emplace();
        callString("takeCalls");
        takeLogs();
    }
    void TearDown() override {
        setHostField("scaleLevel", 1.0f);
        setHostField("throwFromVideo", false);
        setHostField("rewardWhenAsked", false);
        game_.reset();
    }

    // No exception may be left pending by the bridge.
    void expectNothingPending() { EXPECT_FALSE(threw(jvm().env)); }

    std::optional<jvmtest::RunningGame> game_;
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
    for (const Operation& op : operations()) {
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
    for (const Operation& op : operations()) {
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
        for (const Operation& op : operations()) {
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
// methods alike: after a first round, which may resolve what JNI_OnLoad did not (and finds the
// empty class's methods missing, unless another test did already), the method ids and the
// missing ones come from the cache (no VM lookup), and no local reference is left behind, which
// -Xcheck:jni would report as the thread's table outgrowing its capacity.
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
    // A host class without the methods: each is found missing once, then remembered.
    auto emptyRounds = [&rounds] {
        AppActivityClassName = "org/moonlit/styleshow/EmptyActivity";
        rounds();
        AppActivityClassName = kHostClass;
    };
    const int first = lookup->vmLookups();
    rounds();
    emptyRounds();
    EXPECT_LE(lookup->vmLookups() - first, 4);  // at most EmptyActivity and its three methods
    callString("takeCalls");
    const int before = lookup->vmLookups();
    const std::string output = outputOf([&] {
        rounds();
        std::thread native(rounds);
        native.join();
        emptyRounds();
    });
    expectNothingPending();
    EXPECT_EQ(output, "");
    EXPECT_EQ(lookup->vmLookups(), before);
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
