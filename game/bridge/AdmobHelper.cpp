// AdmobHelper.cpp — every request the game makes of the host activity.
//
// Each operation is one row of the table below: the host's static method, its JNI signature and
// the debug line written afterwards (found or not). A missing host class or method is not an
// error: nothing is called, nothing changes, and the game carries on.
//
// Notes
//   getScale_View keeps the host's answer only when it is a squeeze a banner strip can mean: a
//   finite number in [0.5, 1] (a banner never takes half the screen). A tiny, zero, negative or
//   NaN one would leave the screen black, empty or flipped; the squeeze keeps the top edge, so
//   one above 1 would push the bottom off the screen. Such an answer is ignored, so the chain
//   asks again next frame, and logged once while the host keeps giving it.

#include "AdmobHelper.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "eng/log.h"
#include "float_line.h"
#include "host.h"

//------------------------------------------------------------------------------------------------
// Types and constants
//------------------------------------------------------------------------------------------------
namespace {

struct HostCall {
    const char* method;
    const char* signature;
    const char* logLine;  // null: the operation writes no line
};

constexpr const char* kVoid = "()V";

// The narrowest squeeze a banner strip at the bottom can mean.
constexpr float kNarrowestSqueeze = 0.5f;

constexpr HostCall kHintRewarded{"callRewardedVideo", kVoid, "Android callRewardedVideo"};
constexpr HostCall kGetScaleView{"getScaleLevel", "()F", nullptr};
constexpr HostCall kShowVideo{"displayVideoAds", kVoid, "showVideo"};
constexpr HostCall kShowAdFullScreen{"showFullAd", kVoid, "Android full screen called"};
constexpr HostCall kAppLovinFullAd{"AppLovin_FullAd", kVoid, "AppLovin_FullAd CALLED"};
constexpr HostCall kExitDialog{"extiDialog", kVoid, nullptr};
constexpr HostCall kMoreGames{"moreGames", kVoid, nullptr};
constexpr HostCall kRateUs{"rateUs", kVoid, nullptr};
constexpr HostCall kShareApp{"shareApp", kVoid, nullptr};
constexpr HostCall kShareFb{"shareFb", kVoid, "ShareFb"};
constexpr HostCall kShareTwitter{"shareTwitter", kVoid, "shareTwitter"};
constexpr HostCall kGame1Link{"game1_link", kVoid, nullptr};
constexpr HostCall kGame2Link{"game2_link", kVoid, nullptr};
constexpr HostCall kGame3Link{"game3_link", kVoid, nullptr};
constexpr HostCall kGame4Link{"game4_link", kVoid, nullptr};

constexpr HostCall kShowAd{"showAd", kVoid, nullptr};
constexpr HostCall kHideAd{"hideAd", kVoid, nullptr};
constexpr HostCall kPrealodFullad{"Prealod_fullad", kVoid, nullptr};
constexpr HostCall kGameDesc{"game_desc", kVoid, nullptr};
constexpr HostCall kPlayphoneShowLederBoard{"playphone_showLederBoard", kVoid, nullptr};
constexpr HostCall kPlayphoneSubmitscore{"playphone_submitscore", kVoid, nullptr};
constexpr HostCall kChartboostFullscreen{"showChartboost_FULLAD", kVoid, "CHARTBOOST FULLAD CALLED"};
constexpr HostCall kChartboostMoreapp{"showChartboost_MOREAPP", kVoid, "CHARTBOOST MOREAPP CALLED"};
// No screen asks for it; it gets a host method of its own so the host can tell it apart.
constexpr HostCall kChartboostVideoAdd{"showChartboost_VIDEO_ADD", kVoid, "CHARTBOOST VIDEO_ADD CALLED"};
constexpr HostCall kChartboostRewardedVideo{"showChartboost_VIDEOADD", kVoid,
                                            "CHARTBOOST REWARDED_VIDEO CALLED"};
constexpr HostCall kAdcolonyRewardedVideo{"Adcolony_V4V_Video", kVoid, "ADCOLONY REWARDED_VIDEO CALLED"};
constexpr HostCall kAppnextVideoAd{"APPNEXT_VIDEO_AD", kVoid, "APPNEXT_VIDEO_AD CALLED"};
constexpr HostCall kLeaderBoard{"viewBoard", kVoid, "LeaderBoard CALLED"};
constexpr HostCall kViewBoard{"showLeaderBoard", kVoid, "showLeaderBoard"};
constexpr HostCall kIsSignedIn{"isSignedIn", kVoid, "isSignedIn"};
constexpr HostCall kSignIn{"gameServicesSignIn", kVoid, "signIn leaderboard"};
constexpr HostCall kSignOut{"gameServicesSignOut", kVoid, "gameServicesSignOut leaderboard"};
constexpr HostCall kSubmitScore{"Submit_Score", "(J)V", "Submit_Score leaderboard"};
constexpr HostCall kUnlockAchievement{"unlockAchievement", kVoid, "unlockAchievement leaderboard"};
constexpr HostCall kIncrementAchievement{"incrementAchievement", kVoid,
                                         "incrementAchievement leaderboard"};
constexpr HostCall kShowAchievements{"showAchievements", kVoid, "showAchievements leaderboard"};
constexpr HostCall kShowLeaderboards{"showLeaderBoard", kVoid, "showLeaderBoard leaderboard"};
constexpr HostCall kShowLeaderboard{"showLeaderboard", kVoid, "showLeaderboard leaderboard"};

// Every row, so a lookup can resolve all host methods at once (JNI_OnLoad on a phone).
constexpr const HostCall* kAllCalls[] = {
    &kHintRewarded, &kGetScaleView, &kShowVideo, &kShowAdFullScreen, &kAppLovinFullAd, &kExitDialog,
    &kMoreGames, &kRateUs, &kShareApp, &kShareFb, &kShareTwitter, &kGame1Link, &kGame2Link,
    &kGame3Link, &kGame4Link, &kShowAd, &kHideAd, &kPrealodFullad, &kGameDesc,
    &kPlayphoneShowLederBoard, &kPlayphoneSubmitscore, &kChartboostFullscreen, &kChartboostMoreapp,
    &kChartboostVideoAdd, &kChartboostRewardedVideo, &kAdcolonyRewardedVideo, &kAppnextVideoAd,
    &kLeaderBoard, &kViewBoard, &kIsSignedIn, &kSignIn, &kSignOut, &kSubmitScore,
    &kUnlockAchievement, &kIncrementAchievement, &kShowAchievements, &kShowLeaderboards,
    &kShowLeaderboard,
};

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------

// Looks the row's method up on the host activity class; null when the host lacks it.
std::unique_ptr<HostMethod> findHost(const HostCall& call) {
    HostLookup* lookup = hostLookup();
    if (!lookup || !AppActivityClassName) return nullptr;
    return lookup->find(AppActivityClassName, call.method, call.signature);
}

void writeLine(const HostCall& call) {
    if (call.logLine) eng::log("%s", call.logLine);
}

// The common form: call the "()V" method when found, then write the line either way.
// Returns whether the host method was found.
bool callVoid(const HostCall& call) {
    std::unique_ptr<HostMethod> method = findHost(call);
    if (method) method->callVoid();
    writeLine(call);
    return method != nullptr;
}

}  // namespace

//------------------------------------------------------------------------------------------------
// State
//------------------------------------------------------------------------------------------------
bool AdmobHelper::isAdShowing = true;

namespace {
// Bits of the answer last ignored, while the host keeps answering it.
std::optional<uint32_t> ignoredScale;
}  // namespace

void AdmobHelper::resetForTest() {
    ignoredScale.reset();
    isAdShowing = true;
    AppActivityClassName = kAppActivityClassPath;
}

std::vector<HostMethodName> hostMethodNames() {
    std::vector<HostMethodName> names;
    for (const HostCall* call : kAllCalls) names.push_back({call->method, call->signature});
    return names;
}

//------------------------------------------------------------------------------------------------
// Operations the screens call
//------------------------------------------------------------------------------------------------
void AdmobHelper::hint_rewarded() { callVoid(kHintRewarded); }

std::optional<float> AdmobHelper::getScale_View() {
    std::unique_ptr<HostMethod> method = findHost(kGetScaleView);
    if (!method) return std::nullopt;
    const float answer = method->callFloat();
    if (!(std::isfinite(answer) && answer >= kNarrowestSqueeze && answer <= 1.0f)) {
        // Asked every frame: a host stuck on one wrong answer is logged once, not 60 times a second.
        const uint32_t bits = std::bit_cast<uint32_t>(answer);
        if (ignoredScale != bits) eng::log("Get Scale Height ignored %f", static_cast<double>(answer));
        ignoredScale = bits;
        return std::nullopt;
    }
    ignoredScale.reset();
    // Asked every frame while the answer is 1.0, so the line is formatted once per value.
    static FloatLine line("Get Scale Height %f");
    eng::log("%s", line.text(answer));
    return answer;
}

void AdmobHelper::showVideo() { callVoid(kShowVideo); }
void AdmobHelper::showAdFullScreen() { callVoid(kShowAdFullScreen); }
void AdmobHelper::AppLovin_FullAd() { callVoid(kAppLovinFullAd); }
void AdmobHelper::exitDialog() { callVoid(kExitDialog); }
void AdmobHelper::moreGames() { callVoid(kMoreGames); }
void AdmobHelper::rateUs() { callVoid(kRateUs); }
void AdmobHelper::shareApp() { callVoid(kShareApp); }
void AdmobHelper::ShareFb() { callVoid(kShareFb); }
void AdmobHelper::shareTwitter() { callVoid(kShareTwitter); }
void AdmobHelper::game1_link() { callVoid(kGame1Link); }
void AdmobHelper::game2_link() { callVoid(kGame2Link); }
void AdmobHelper::game3_link() { callVoid(kGame3Link); }
void AdmobHelper::game4_link() { callVoid(kGame4Link); }

//------------------------------------------------------------------------------------------------
// Further operations of the host interface
//------------------------------------------------------------------------------------------------
void AdmobHelper::showAd() {
    if (callVoid(kShowAd)) isAdShowing = true;
}

void AdmobHelper::hideAd() {
    if (callVoid(kHideAd)) isAdShowing = false;
}

void AdmobHelper::Prealod_fullad() { callVoid(kPrealodFullad); }
void AdmobHelper::game_desc() { callVoid(kGameDesc); }
void AdmobHelper::playphone_showLederBoard() { callVoid(kPlayphoneShowLederBoard); }
void AdmobHelper::playphone_submitscore() { callVoid(kPlayphoneSubmitscore); }
void AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN() { callVoid(kChartboostFullscreen); }
void AdmobHelper::SHOW_SHARTBOOST_MOREAPP() { callVoid(kChartboostMoreapp); }
void AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD() { callVoid(kChartboostVideoAdd); }
void AdmobHelper::SHOW_SHARTBOOST_REWARDED_VIDEO() { callVoid(kChartboostRewardedVideo); }
void AdmobHelper::SHOW_ADCOLONY_REWARDED_VIDEO() { callVoid(kAdcolonyRewardedVideo); }
void AdmobHelper::APPNEXT_VIDEO_AD() { callVoid(kAppnextVideoAd); }
void AdmobHelper::LeaderBoard() { callVoid(kLeaderBoard); }
void AdmobHelper::viewBoard() { callVoid(kViewBoard); }

bool AdmobHelper::isSignedIn() {
    // The host method returns nothing, so the game never learns the answer.
    callVoid(kIsSignedIn);
    return false;
}

void AdmobHelper::signIn() { callVoid(kSignIn); }
void AdmobHelper::signOut() { callVoid(kSignOut); }

void AdmobHelper::submitScore(int64_t score) {
    std::unique_ptr<HostMethod> method = findHost(kSubmitScore);
    if (method) method->callVoidLong(score);
    writeLine(kSubmitScore);
}

// The host methods of the achievement calls take no arguments, so the id and steps stay here.
void AdmobHelper::unlockAchievement(const char* /*id*/) { callVoid(kUnlockAchievement); }
void AdmobHelper::incrementAchievement(const char* /*id*/, int /*steps*/) {
    callVoid(kIncrementAchievement);
}
void AdmobHelper::showAchievements() { callVoid(kShowAchievements); }
void AdmobHelper::showLeaderboards() { callVoid(kShowLeaderboards); }
void AdmobHelper::showLeaderboard(const char* /*id*/) { callVoid(kShowLeaderboard); }
