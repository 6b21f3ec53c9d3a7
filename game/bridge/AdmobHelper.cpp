// AdmobHelper.cpp — every request the game makes of the host activity.
//
// Each operation calls through its row of the host call table (host_calls.cpp): the host's static
// method, its JNI signature and the debug line written afterwards (found or not). A missing host
// class or method is not an error: nothing is called, nothing changes, and the game carries on.
//
// Notes
//   getScale_View keeps the host's answer only when it is a squeeze a banner strip can mean: a
//   finite number in [0.5, 1] (a banner never takes half the screen). A tiny, zero, negative or
//   NaN one would leave the screen black, empty or flipped; the squeeze keeps the top edge, so
//   one above 1 would push the bottom off the screen. Such an answer is ignored, so the chain
//   asks again next frame, and logged once while the host keeps giving it.

#include "AdmobHelper.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "eng/log.h"
#include "float_line.h"
#include "host.h"
#include "host_calls.h"

//------------------------------------------------------------------------------------------------
// Types and constants
//------------------------------------------------------------------------------------------------
namespace {

// The narrowest squeeze a banner strip at the bottom can mean.
constexpr float kNarrowestSqueeze = 0.5f;

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------

// Looks the row's method up on the host activity class; null when the host lacks it.
std::unique_ptr<HostMethod> findHost(HostCall call) {
    HostLookup* lookup = hostLookup();
    if (!lookup || !AppActivityClassName) return nullptr;
    const HostCallRow& row = hostCall(call);
    return lookup->find(AppActivityClassName, row.method, row.signature);
}

void writeLine(HostCall call) {
    if (const char* line = hostCall(call).logLine) eng::log("%s", line);
}

// The common form: call the "()V" method when found, then write the line either way.
// Returns whether the host method was found.
bool callVoid(HostCall call) {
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

//------------------------------------------------------------------------------------------------
// Operations the screens call
//------------------------------------------------------------------------------------------------
void AdmobHelper::hint_rewarded() { callVoid(HostCall::HintRewarded); }

std::optional<float> AdmobHelper::getScale_View() {
    std::unique_ptr<HostMethod> method = findHost(HostCall::GetScaleView);
    if (!method) return std::nullopt;
    const float answer = method->callFloat();
    if (!(std::isfinite(answer) && answer >= kNarrowestSqueeze && answer <= 1.0f)) {
        // Asked every frame: a host stuck on one wrong answer is logged once, not 60 times a second.
        const uint32_t bits = floatBits(answer);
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

void AdmobHelper::showVideo() { callVoid(HostCall::ShowVideo); }
void AdmobHelper::showAdFullScreen() { callVoid(HostCall::ShowAdFullScreen); }
void AdmobHelper::AppLovin_FullAd() { callVoid(HostCall::AppLovinFullAd); }
void AdmobHelper::exitDialog() { callVoid(HostCall::ExitDialog); }
void AdmobHelper::moreGames() { callVoid(HostCall::MoreGames); }
void AdmobHelper::rateUs() { callVoid(HostCall::RateUs); }
void AdmobHelper::shareApp() { callVoid(HostCall::ShareApp); }
void AdmobHelper::ShareFb() { callVoid(HostCall::ShareFb); }
void AdmobHelper::shareTwitter() { callVoid(HostCall::ShareTwitter); }
void AdmobHelper::game1_link() { callVoid(HostCall::Game1Link); }
void AdmobHelper::game2_link() { callVoid(HostCall::Game2Link); }
void AdmobHelper::game3_link() { callVoid(HostCall::Game3Link); }
void AdmobHelper::game4_link() { callVoid(HostCall::Game4Link); }

//------------------------------------------------------------------------------------------------
// Further operations of the host interface
//------------------------------------------------------------------------------------------------
void AdmobHelper::showAd() {
    if (callVoid(HostCall::ShowAd)) isAdShowing = true;
}

void AdmobHelper::hideAd() {
    if (callVoid(HostCall::HideAd)) isAdShowing = false;
}

void AdmobHelper::Prealod_fullad() { callVoid(HostCall::PrealodFullad); }
void AdmobHelper::game_desc() { callVoid(HostCall::GameDesc); }
void AdmobHelper::playphone_showLederBoard() { callVoid(HostCall::PlayphoneShowLederBoard); }
void AdmobHelper::playphone_submitscore() { callVoid(HostCall::PlayphoneSubmitscore); }
void AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN() { callVoid(HostCall::ChartboostFullscreen); }
void AdmobHelper::SHOW_SHARTBOOST_MOREAPP() { callVoid(HostCall::ChartboostMoreapp); }
void AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD() { callVoid(HostCall::ChartboostVideoAdd); }
void AdmobHelper::SHOW_SHARTBOOST_REWARDED_VIDEO() { callVoid(HostCall::ChartboostRewardedVideo); }
void AdmobHelper::SHOW_ADCOLONY_REWARDED_VIDEO() { callVoid(HostCall::AdcolonyRewardedVideo); }
void AdmobHelper::APPNEXT_VIDEO_AD() { callVoid(HostCall::AppnextVideoAd); }
void AdmobHelper::LeaderBoard() { callVoid(HostCall::LeaderBoard); }
void AdmobHelper::viewBoard() { callVoid(HostCall::ViewBoard); }

bool AdmobHelper::isSignedIn() {
    // The host method returns nothing, so the game never learns the answer.
    callVoid(HostCall::IsSignedIn);
    return false;
}

void AdmobHelper::signIn() { callVoid(HostCall::SignIn); }
void AdmobHelper::signOut() { callVoid(HostCall::SignOut); }

void AdmobHelper::submitScore(int64_t score) {
    std::unique_ptr<HostMethod> method = findHost(HostCall::SubmitScore);
    if (method) method->callVoidLong(score);
    writeLine(HostCall::SubmitScore);
}

// The host methods of the achievement calls take no arguments, so the id and steps stay here.
void AdmobHelper::unlockAchievement(const char* /*id*/) { callVoid(HostCall::UnlockAchievement); }
void AdmobHelper::incrementAchievement(const char* /*id*/, int /*steps*/) {
    callVoid(HostCall::IncrementAchievement);
}
void AdmobHelper::showAchievements() { callVoid(HostCall::ShowAchievements); }
void AdmobHelper::showLeaderboards() { callVoid(HostCall::ShowLeaderboards); }
void AdmobHelper::showLeaderboard(const char* /*id*/) { callVoid(HostCall::ShowLeaderboard); }
