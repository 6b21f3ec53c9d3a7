// AdmobHelper.h — every operation the game asks of the host activity.
//
// Each operation looks its host method up on AppActivityClassName by name and signature, calls it
// when found and carries on when not, then writes its debug line (getScale_View only on success).
#pragma once

class AdmobHelper {
public:
    static bool isAdShowing;

    // Called by the screens.
    static void hint_rewarded();
    static void getScale_View();
    static void showVideo();
    static void showAdFullScreen();
    static void AppLovin_FullAd();
    static void exitDialog();
    static void moreGames();
    static void rateUs();
    static void shareApp();
    static void ShareFb();
    static void shareTwitter();
    static void game1_link();
    static void game2_link();
    static void game3_link();
    static void game4_link();

    // Further operations of the host interface.
    static void showAd();
    static void hideAd();
    static void Prealod_fullad();
    static void game_desc();
    static void playphone_showLederBoard();
    static void playphone_submitscore();
    static void SHOW_CHARTBOOST_FULLSCREEN();
    static void SHOW_SHARTBOOST_MOREAPP();
    static void SHOW_SHARTBOOST_VIDEO_ADD();
    static void SHOW_SHARTBOOST_REWARDED_VIDEO();
    static void SHOW_ADCOLONY_REWARDED_VIDEO();
    static void APPNEXT_VIDEO_AD();
    static void LeaderBoard();
    static void viewBoard();
    static bool isSignedIn();
    static void signIn();
    static void signOut();
    static void submitScore(long score);
    static void unlockAchievement(const char* id);
    static void incrementAchievement(const char* id, int steps);
    static void showAchievements();
    static void showLeaderboards();
    static void showLeaderboard(const char* id);
};
