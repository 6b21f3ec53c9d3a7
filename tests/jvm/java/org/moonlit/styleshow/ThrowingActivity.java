package org.moonlit.styleshow;

/**
 * A broken host activity: it has every method the game may call, and each one throws. The game
 * must go on as if the host had done nothing, with no exception left pending.
 */
public final class ThrowingActivity {
    /** How many calls have thrown so far. */
    public static int thrown = 0;

    private ThrowingActivity() {}

    private static synchronized RuntimeException fail(String method) {
        thrown++;
        return new IllegalStateException(method + " is broken");
    }

    public static void callRewardedVideo() { throw fail("callRewardedVideo"); }
    public static float getScaleLevel() { throw fail("getScaleLevel"); }
    public static void displayVideoAds() { throw fail("displayVideoAds"); }
    public static void showFullAd() { throw fail("showFullAd"); }
    public static void AppLovin_FullAd() { throw fail("AppLovin_FullAd"); }
    public static void extiDialog() { throw fail("extiDialog"); }
    public static void moreGames() { throw fail("moreGames"); }
    public static void rateUs() { throw fail("rateUs"); }
    public static void shareApp() { throw fail("shareApp"); }
    public static void shareFb() { throw fail("shareFb"); }
    public static void shareTwitter() { throw fail("shareTwitter"); }
    public static void game1_link() { throw fail("game1_link"); }
    public static void game2_link() { throw fail("game2_link"); }
    public static void game3_link() { throw fail("game3_link"); }
    public static void game4_link() { throw fail("game4_link"); }
    public static void showAd() { throw fail("showAd"); }
    public static void hideAd() { throw fail("hideAd"); }
    public static void Prealod_fullad() { throw fail("Prealod_fullad"); }
    public static void game_desc() { throw fail("game_desc"); }
    public static void playphone_showLederBoard() { throw fail("playphone_showLederBoard"); }
    public static void playphone_submitscore() { throw fail("playphone_submitscore"); }
    public static void showChartboost_FULLAD() { throw fail("showChartboost_FULLAD"); }
    public static void showChartboost_MOREAPP() { throw fail("showChartboost_MOREAPP"); }
    public static void showChartboost_VIDEO_ADD() { throw fail("showChartboost_VIDEO_ADD"); }
    public static void showChartboost_VIDEOADD() { throw fail("showChartboost_VIDEOADD"); }
    public static void Adcolony_V4V_Video() { throw fail("Adcolony_V4V_Video"); }
    public static void APPNEXT_VIDEO_AD() { throw fail("APPNEXT_VIDEO_AD"); }
    public static void viewBoard() { throw fail("viewBoard"); }
    public static void showLeaderBoard() { throw fail("showLeaderBoard"); }
    public static void isSignedIn() { throw fail("isSignedIn"); }
    public static void gameServicesSignIn() { throw fail("gameServicesSignIn"); }
    public static void gameServicesSignOut() { throw fail("gameServicesSignOut"); }
    public static void Submit_Score(long score) { throw fail("Submit_Score"); }
    public static void unlockAchievement() { throw fail("unlockAchievement"); }
    public static void incrementAchievement() { throw fail("incrementAchievement"); }
    public static void showAchievements() { throw fail("showAchievements"); }
    public static void showLeaderboard() { throw fail("showLeaderboard"); }
}
