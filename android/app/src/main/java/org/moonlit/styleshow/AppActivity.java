package org.moonlit.styleshow;

import org.libsdl.app.SDLActivity;

/**
 * The game's host activity. SDL's activity loads the game's native libraries and runs its main on
 * a thread of its own; the game asks this class, by name and signature through JNI, for what it
 * does not do itself (advertisements, rewarded videos, sharing, store pages, other games), and
 * hears of a watched rewarded video through {@link #callCppMethod()}.
 *
 * <p>Every static method below is called on the game's thread and must return at once: each hands
 * its request to the UI thread, where {@link #onHostRequest} does the work, and returns. Only
 * {@link #getScaleLevel()} answers, from a field the UI thread keeps.
 */
public class AppActivity extends SDLActivity {

    /** What the game asks of the host, one for each static method of the same name. */
    public enum Request {
        CALL_REWARDED_VIDEO, DISPLAY_VIDEO_ADS, SHOW_FULL_AD, APPLOVIN_FULL_AD, EXIT_DIALOG,
        MORE_GAMES, RATE_US, SHARE_APP, SHARE_FB, SHARE_TWITTER,
        GAME1_LINK, GAME2_LINK, GAME3_LINK, GAME4_LINK,
        SHOW_AD, HIDE_AD, PRELOAD_FULL_AD, GAME_DESC,
        PLAYPHONE_SHOW_LEADERBOARD, PLAYPHONE_SUBMIT_SCORE,
        CHARTBOOST_FULL_AD, CHARTBOOST_MORE_APPS, CHARTBOOST_VIDEO_AD, CHARTBOOST_REWARDED_VIDEO,
        ADCOLONY_REWARDED_VIDEO, APPNEXT_VIDEO_AD,
        VIEW_BOARD, SHOW_LEADERBOARD_ALL, SHOW_LEADERBOARD, IS_SIGNED_IN,
        SIGN_IN, SIGN_OUT, SUBMIT_SCORE,
        UNLOCK_ACHIEVEMENT, INCREMENT_ACHIEVEMENT, SHOW_ACHIEVEMENTS,
    }

    /** The vertical squeeze the game leaves at the bottom of every screen (1: none). */
    private static volatile float scaleLevel = 1.0f;

    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_image", "SDL2_mixer", "SDL2_ttf", "main"};
    }

    /**
     * Does what the game asked, on the UI thread. The app's advertisement, video, sharing and
     * game-service code goes here; a request it does not serve is ignored, as the game expects.
     * {@code value} is the score of {@link Request#SUBMIT_SCORE}, 0 for every other request.
     * After a rewarded video (asked for by {@link Request#CALL_REWARDED_VIDEO}) has been watched
     * to the end, call {@link #callCppMethod()}, from any thread.
     */
    protected void onHostRequest(Request request, long value) {}

    /** Sets the squeeze factor the game reads (a banner's height over the screen's), 0.5 to 1. */
    public static void setScaleLevel(float level) {
        scaleLevel = level;
    }

    /** The game's reward entry: a rewarded video was watched. Safe from any thread. */
    public static native void callCppMethod();

    // Hands a request to the UI thread and returns. Before the activity exists, or after it went,
    // there is nobody to show anything: the request is dropped, as a missing method would be.
    private static void request(Request request, long value) {
        final SDLActivity activity = mSingleton;
        if (!(activity instanceof AppActivity)) return;
        final AppActivity host = (AppActivity) activity;
        host.runOnUiThread(() -> host.onHostRequest(request, value));
    }

    private static void request(Request request) {
        request(request, 0);
    }

    // The game's calls, by the names and signatures it looks up.

    public static void callRewardedVideo() { request(Request.CALL_REWARDED_VIDEO); }
    public static float getScaleLevel() { return scaleLevel; }
    public static void displayVideoAds() { request(Request.DISPLAY_VIDEO_ADS); }
    public static void showFullAd() { request(Request.SHOW_FULL_AD); }
    public static void AppLovin_FullAd() { request(Request.APPLOVIN_FULL_AD); }
    public static void extiDialog() { request(Request.EXIT_DIALOG); }
    public static void moreGames() { request(Request.MORE_GAMES); }
    public static void rateUs() { request(Request.RATE_US); }
    public static void shareApp() { request(Request.SHARE_APP); }
    public static void shareFb() { request(Request.SHARE_FB); }
    public static void shareTwitter() { request(Request.SHARE_TWITTER); }
    public static void game1_link() { request(Request.GAME1_LINK); }
    public static void game2_link() { request(Request.GAME2_LINK); }
    public static void game3_link() { request(Request.GAME3_LINK); }
    public static void game4_link() { request(Request.GAME4_LINK); }

    public static void showAd() { request(Request.SHOW_AD); }
    public static void hideAd() { request(Request.HIDE_AD); }
    public static void Prealod_fullad() { request(Request.PRELOAD_FULL_AD); }
    public static void game_desc() { request(Request.GAME_DESC); }
    public static void playphone_showLederBoard() { request(Request.PLAYPHONE_SHOW_LEADERBOARD); }
    public static void playphone_submitscore() { request(Request.PLAYPHONE_SUBMIT_SCORE); }
    public static void showChartboost_FULLAD() { request(Request.CHARTBOOST_FULL_AD); }
    public static void showChartboost_MOREAPP() { request(Request.CHARTBOOST_MORE_APPS); }
    public static void showChartboost_VIDEO_ADD() { request(Request.CHARTBOOST_VIDEO_AD); }
    public static void showChartboost_VIDEOADD() { request(Request.CHARTBOOST_REWARDED_VIDEO); }
    public static void Adcolony_V4V_Video() { request(Request.ADCOLONY_REWARDED_VIDEO); }
    public static void APPNEXT_VIDEO_AD() { request(Request.APPNEXT_VIDEO_AD); }
    public static void viewBoard() { request(Request.VIEW_BOARD); }
    public static void showLeaderBoard() { request(Request.SHOW_LEADERBOARD_ALL); }
    public static void showLeaderboard() { request(Request.SHOW_LEADERBOARD); }
    public static void isSignedIn() { request(Request.IS_SIGNED_IN); }
    public static void gameServicesSignIn() { request(Request.SIGN_IN); }
    public static void gameServicesSignOut() { request(Request.SIGN_OUT); }
    public static void Submit_Score(long score) { request(Request.SUBMIT_SCORE, score); }
    public static void unlockAchievement() { request(Request.UNLOCK_ACHIEVEMENT); }
    public static void incrementAchievement() { request(Request.INCREMENT_ACHIEVEMENT); }
    public static void showAchievements() { request(Request.SHOW_ACHIEVEMENTS); }
}
