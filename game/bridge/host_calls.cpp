// host_calls.cpp — the rows of the host interface.
//
// Names and log lines are the host's and the game's own, spelled as they always were
// ("extiDialog", "Prealod_fullad", and "showLeaderBoard" beside "showLeaderboard").

#include "host_calls.h"


#include "enum_table.h"
#include "host.h"

namespace {

// Shared by the rows whose host method takes nothing and returns nothing. The signature is part of
// what a lookup matches: the registry keys on it and JNI's GetStaticMethodID compares it, so a row
// with the right name but the wrong signature finds no method.
constexpr const char* V = kVoidSignature;

using C = HostCall;
// Row position is the operation's number, so a new operation goes into HostCall and into this
// table at the same place: HintRewarded is row 0, SubmitScore row 32, ShowLeaderboard row 37. A
// row out of place stops the build at the assertion below, which can read the table because it is
// constexpr. That check covers only the first column; method, signature and log line are all plain
// strings, so two of them swapped would still compile. Method names are matched case-sensitively:
// "showLeaderBoard" and "showLeaderboard" are two different host methods.
constexpr HostCallRow kRows[] = {
    {C::HintRewarded, "callRewardedVideo", V, "Android callRewardedVideo", true,
     "show a rewarded video; once it is watched to the end, call callCppMethod"},
    {C::GetScaleView, "getScaleLevel", kFloatSignature, nullptr, true,
     "answer the vertical squeeze factor a banner at the bottom leaves (1.0: no banner)"},
    {C::ShowVideo, "displayVideoAds", V, "showVideo", true, "show a video advertisement"},
    {C::ShowAdFullScreen, "showFullAd", V, "Android full screen called", true,
     "show a full-screen advertisement (the level screen asks on every visit)"},
    {C::AppLovinFullAd, "AppLovin_FullAd", V, "AppLovin_FullAd CALLED", true,
     "show a full-screen advertisement (the photo's camera button)"},
    {C::ExitDialog, "extiDialog", V, nullptr, true, "ask the player whether to quit the game"},
    {C::MoreGames, "moreGames", V, nullptr, true, "open the page of more games"},
    {C::RateUs, "rateUs", V, nullptr, true, "open the game's store page to rate it"},
    {C::ShareApp, "shareApp", V, nullptr, true, "open the share sheet for the game"},
    {C::ShareFb, "shareFb", V, "ShareFb", true, "share the saved picture on Facebook"},
    {C::ShareTwitter, "shareTwitter", V, "shareTwitter", true, "share the saved picture on Twitter"},
    {C::Game1Link, "game1_link", V, nullptr, true, "open the store page of the first other game"},
    {C::Game2Link, "game2_link", V, nullptr, true, "open the store page of the second other game"},
    {C::Game3Link, "game3_link", V, nullptr, true, "open the store page of the third other game"},
    {C::Game4Link, "game4_link", V, nullptr, true, "open the store page of the fourth other game"},

    {C::ShowAd, "showAd", V, nullptr, false, "show the banner"},
    {C::HideAd, "hideAd", V, nullptr, false, "hide the banner"},
    {C::PrealodFullad, "Prealod_fullad", V, nullptr, false, "load a full-screen advertisement ahead"},
    {C::GameDesc, "game_desc", V, nullptr, false, "show the game's description"},
    {C::PlayphoneShowLederBoard, "playphone_showLederBoard", V, nullptr, false, "show Playphone's leaderboard"},
    {C::PlayphoneSubmitscore, "playphone_submitscore", V, nullptr, false, "submit a score to Playphone"},
    {C::ChartboostFullscreen, "showChartboost_FULLAD", V, "CHARTBOOST FULLAD CALLED", false,
     "show Chartboost's full-screen advertisement"},
    {C::ChartboostMoreapp, "showChartboost_MOREAPP", V, "CHARTBOOST MOREAPP CALLED", false,
     "show Chartboost's more apps page"},
    // A method of its own, so the host can tell it from the rewarded video below.
    {C::ChartboostVideoAdd, "showChartboost_VIDEO_ADD", V, "CHARTBOOST VIDEO_ADD CALLED", false,
     "show Chartboost's video advertisement"},
    {C::ChartboostRewardedVideo, "showChartboost_VIDEOADD", V, "CHARTBOOST REWARDED_VIDEO CALLED", false,
     "show Chartboost's rewarded video"},
    {C::AdcolonyRewardedVideo, "Adcolony_V4V_Video", V, "ADCOLONY REWARDED_VIDEO CALLED", false,
     "show AdColony's rewarded video"},
    {C::AppnextVideoAd, "APPNEXT_VIDEO_AD", V, "APPNEXT_VIDEO_AD CALLED", false, "show Appnext's video advertisement"},
    {C::LeaderBoard, "viewBoard", V, "LeaderBoard CALLED", false, "show the leaderboard"},
    {C::ViewBoard, "showLeaderBoard", V, "showLeaderBoard", false, "show the leaderboards"},
    {C::IsSignedIn, "isSignedIn", V, "isSignedIn", false, "check the game services sign-in (nothing comes back)"},
    {C::SignIn, "gameServicesSignIn", V, "signIn leaderboard", false, "sign in to the game services"},
    {C::SignOut, "gameServicesSignOut", V, "gameServicesSignOut leaderboard", false, "sign out of the game services"},
    {C::SubmitScore, "Submit_Score", kLongSignature, "Submit_Score leaderboard", false, "submit the score it is given"},
    {C::UnlockAchievement, "unlockAchievement", V, "unlockAchievement leaderboard", false, "unlock an achievement"},
    {C::IncrementAchievement, "incrementAchievement", V, "incrementAchievement leaderboard", false,
     "advance an achievement"},
    {C::ShowAchievements, "showAchievements", V, "showAchievements leaderboard", false, "show the achievements"},
    {C::ShowLeaderboards, "showLeaderBoard", V, "showLeaderBoard leaderboard", false, "show the leaderboards"},
    {C::ShowLeaderboard, "showLeaderboard", V, "showLeaderboard leaderboard", false, "show one leaderboard"},
};

// hostCall() indexes the rows by operation.
static_assert(rowsFollowEnum(kRows, &HostCallRow::call, HostCall::ShowLeaderboard),
              "kRows follow HostCall order, one row per operation");

}  // namespace

// The span views the static table and copies nothing, so it stays valid for the whole run and its
// size is the row count, 38.
std::span<const HostCallRow> hostCalls() { return kRows; }

// Reads the row by position without a search or a range check, so the argument must be one of the
// named operations. HostCall::ViewBoard, for instance, has the value 28 and gives the row whose
// method is "showLeaderBoard".
const HostCallRow& hostCall(HostCall call) { return kRows[static_cast<size_t>(call)]; }

// Builds a new vector on each call, but its entries only borrow the table's string pointers. Those
// point at static strings, so the names remain usable after the vector is gone.
std::vector<HostMethodName> hostMethodNames() {
    std::vector<HostMethodName> names;
    // Rows are copied in table order without removing repeats: ViewBoard (row 28) and
    // ShowLeaderboards (row 36) both yield "showLeaderBoard" with "()V", so the 38 entries name 37
    // distinct methods.
    for (const HostCallRow& row : kRows) names.push_back({row.method, row.signature});
    return names;
}
