// AdmobHelper.h — every operation the game asks of the host activity.
//
// Each operation looks its host method up on AppActivityClassName by name and signature, calls it
// when found and carries on when not, then writes its debug line (getScale_View only on success).
// Every call is synchronous and returns when the host method returns.
#pragma once

#include <cstdint>
#include <optional>

class AdmobHelper {
public:
    // Advertisement state: true after showAd, false after hideAd (when the host had the method).
    static bool isAdShowing;
    // Forgets the last ignored squeeze answer, so the next one is logged again (a new process,
    // for tests).
    static void resetForTest();

    // --- called by the screens ----------------------------------------------------------------
    // Asks for a rewarded video ("callRewardedVideo"); the reward comes back via callCppMethod.
    static void hint_rewarded();
    // Asks for the vertical squeeze factor ("getScaleLevel"): a sound one, or nothing when the host
    // has no such method or answers one no banner can mean. The caller keeps it.
    static std::optional<float> getScale_View();
    // Asks for a video advertisement ("displayVideoAds").
    static void showVideo();
    // Asks for a full-screen advertisement ("showFullAd").
    static void showAdFullScreen();
    // Asks for the AppLovin full-screen advertisement ("AppLovin_FullAd").
    static void AppLovin_FullAd();
    // Asks for the host's exit dialog ("extiDialog").
    static void exitDialog();
    // Opens the more-games page ("moreGames").
    static void moreGames();
    // Opens the store page to rate the game ("rateUs").
    static void rateUs();
    // Opens the share sheet for the game ("shareApp").
    static void shareApp();
    // Shares the saved picture on Facebook ("shareFb").
    static void ShareFb();
    // Shares the saved picture on Twitter ("shareTwitter").
    static void shareTwitter();
    // Opens the store pages of the four other games ("game1_link" .. "game4_link").
    static void game1_link();
    static void game2_link();
    static void game3_link();
    static void game4_link();

    // --- further operations of the host interface ---------------------------------------------
    // Shows the banner ("showAd"); sets isAdShowing.
    static void showAd();
    // Hides the banner ("hideAd"); clears isAdShowing.
    static void hideAd();
    // Preloads a full-screen advertisement ("Prealod_fullad").
    static void Prealod_fullad();
    // Shows the game description ("game_desc").
    static void game_desc();
    // Playphone leaderboard and score submission ("playphone_showLederBoard", "playphone_submitscore").
    static void playphone_showLederBoard();
    static void playphone_submitscore();
    // Chartboost full screen, more apps, video and rewarded video.
    static void SHOW_CHARTBOOST_FULLSCREEN();
    static void SHOW_SHARTBOOST_MOREAPP();
    static void SHOW_SHARTBOOST_VIDEO_ADD();
    static void SHOW_SHARTBOOST_REWARDED_VIDEO();
    // AdColony rewarded video ("Adcolony_V4V_Video").
    static void SHOW_ADCOLONY_REWARDED_VIDEO();
    // Appnext video advertisement ("APPNEXT_VIDEO_AD").
    static void APPNEXT_VIDEO_AD();
    // Leaderboard views ("viewBoard", "showLeaderBoard").
    static void LeaderBoard();
    static void viewBoard();
    // Asks the host ("isSignedIn"); its method returns nothing, so the answer is always false.
    static bool isSignedIn();
    // Game services sign in and out ("gameServicesSignIn", "gameServicesSignOut").
    static void signIn();
    static void signOut();
    // Submits a score ("Submit_Score", "(J)V"). The parameter is the host's 64-bit long, not
    // C++'s long, which is 32 bits on 32-bit phones and would cut big scores short.
    static void submitScore(int64_t score);
    // Achievement and leaderboard calls; the host methods take no arguments.
    static void unlockAchievement(const char* id);
    static void incrementAchievement(const char* id, int steps);
    static void showAchievements();
    static void showLeaderboards();
    static void showLeaderboard(const char* id);
};
