// game_fixture.h — a fresh engine on the null backend, fresh globals and an in-process host.
//
// The host registry starts empty; recordAll() fills it with a recorder for every host method the
// game knows, answering `scale` to "getScaleLevel".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AdmobHelper.h"
#include "globals.h"
#include "harness.h"
#include "host.h"
#include "test_reset.h"

// Every host method of the activity with its JNI signature.
inline const HostMethodName kHostMethods[] = {
    {"callRewardedVideo", "()V"}, {"getScaleLevel", "()F"}, {"displayVideoAds", "()V"},
    {"showFullAd", "()V"}, {"AppLovin_FullAd", "()V"}, {"extiDialog", "()V"},
    {"moreGames", "()V"}, {"rateUs", "()V"}, {"shareApp", "()V"}, {"shareFb", "()V"},
    {"shareTwitter", "()V"}, {"game1_link", "()V"}, {"game2_link", "()V"}, {"game3_link", "()V"},
    {"game4_link", "()V"}, {"showAd", "()V"}, {"hideAd", "()V"}, {"Prealod_fullad", "()V"},
    {"game_desc", "()V"}, {"playphone_showLederBoard", "()V"}, {"playphone_submitscore", "()V"},
    {"showChartboost_FULLAD", "()V"}, {"showChartboost_MOREAPP", "()V"},
    {"showChartboost_VIDEO_ADD", "()V"}, {"showChartboost_VIDEOADD", "()V"},
    {"Adcolony_V4V_Video", "()V"}, {"APPNEXT_VIDEO_AD", "()V"}, {"viewBoard", "()V"},
    {"showLeaderBoard", "()V"}, {"isSignedIn", "()V"}, {"gameServicesSignIn", "()V"},
    {"gameServicesSignOut", "()V"}, {"Submit_Score", "(J)V"}, {"unlockAchievement", "()V"},
    {"incrementAchievement", "()V"}, {"showAchievements", "()V"}, {"showLeaderboard", "()V"},
};

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameForTest();
        setMainThreadHere();
        registry = std::make_shared<HostRegistry>();
        setHostLookup(registry);
    }
    void TearDown() override {
        setHostLookup(nullptr);
        resetGameForTest();
    }

    // Registers a recorder for every host method; "getScaleLevel" answers *scale.
    void recordAll() {
        for (const HostMethodName& m : kHostMethods) {
            const std::string call = std::string(m.name) + " " + m.signature;
            HostRegistry::Method method;
            method.onVoid = [this, call] { calls.push_back(call); };
            method.onLong = [this, call](int64_t v) { calls.push_back(call + " " + std::to_string(v)); };
            method.onFloat = [this, call] {
                calls.push_back(call);
                return scale;
            };
            registry->add(AppActivityClassName, m.name, m.signature, std::move(method));
        }
    }

    // Answers `answer` to "getScaleLevel" and counts the asks.
    void answerScale(float answer) {
        scale = answer;
        HostRegistry::Method method;
        method.onFloat = [this] {
            ++scaleAsks;
            return scale;
        };
        registry->add(AppActivityClassName, "getScaleLevel", "()F", std::move(method));
    }

    // Trace events that start with `prefix`, in order.
    std::vector<std::string> tracesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& t : h.traces())
            if (t.rfind(prefix, 0) == 0) out.push_back(t);
        return out;
    }
    // Store writes and flushes, in order.
    std::vector<std::string> storeTraces() const {
        std::vector<std::string> out;
        for (const std::string& t : h.traces())
            if (t.rfind("store ", 0) == 0 || t == "flush") out.push_back(t);
        return out;
    }

    eng::testing::Harness h;
    std::shared_ptr<HostRegistry> registry;
    std::vector<std::string> calls;
    float scale = 1.0f;
    int scaleAsks = 0;
};
