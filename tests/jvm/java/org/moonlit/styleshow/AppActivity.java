package org.moonlit.styleshow;

import java.util.ArrayList;
import java.util.List;

/**
 * Test host activity: every static method the game may call records that it was reached, so the
 * native side can check that each lookup found its method by name and signature. It loads the
 * game's library the way the phone's activity does.
 */
public final class AppActivity {
    static {
        System.loadLibrary("moonlit_style_show");
    }

    private static final List<String> calls = new ArrayList<>();

    /** What getScaleLevel answers. */
    public static float scaleLevel = 1.0f;
    /** When set, displayVideoAds throws, as a broken host might. */
    public static boolean throwFromVideo = false;
    /**
     * When set, callRewardedVideo plays a video that is watched at once: an ad SDK's thread
     * reports the reward through the native entry before the request returns.
     */
    public static boolean rewardWhenAsked = false;
    private static String lastCaller = "";

    /** The game's reward entry. */
    public static native void callCppMethod();

    private AppActivity() {}

    private static synchronized void record(String call) {
        calls.add(call);
        lastCaller = Thread.currentThread().getName();
    }

    /** The name of the thread that made the last recorded call. */
    public static synchronized String lastCaller() {
        return lastCaller;
    }

    /** Every call recorded since the last take, one per line, and forgets them. */
    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    /** Reports a watched rewarded video on the calling (main) thread. */
    public static void reportReward() {
        callCppMethod();
    }

    /** Reports a watched rewarded video from a Java thread of its own, as an ad SDK callback would. */
    public static void reportRewardFromWorker() throws InterruptedException {
        Thread worker = new Thread(AppActivity::callCppMethod, "reward-worker");
        worker.start();
        worker.join();
    }

    public static void callRewardedVideo() throws InterruptedException {
        record("callRewardedVideo");
        if (rewardWhenAsked) reportRewardFromWorker();
    }
    public static float getScaleLevel() { record("getScaleLevel"); return scaleLevel; }
    public static void displayVideoAds() {
        record("displayVideoAds");
        if (throwFromVideo) throw new IllegalStateException("no video available");
    }
    public static void showFullAd() { record("showFullAd"); }
    public static void AppLovin_FullAd() { record("AppLovin_FullAd"); }
    public static void extiDialog() { record("extiDialog"); }
    public static void moreGames() { record("moreGames"); }
    public static void rateUs() { record("rateUs"); }
    public static void shareApp() { record("shareApp"); }
    public static void shareFb() { record("shareFb"); }
    public static void shareTwitter() { record("shareTwitter"); }
    public static void game1_link() { record("game1_link"); }
    public static void game2_link() { record("game2_link"); }
    public static void game3_link() { record("game3_link"); }
    public static void game4_link() { record("game4_link"); }

    public static void showAd() { record("showAd"); }
    public static void hideAd() { record("hideAd"); }
    public static void Prealod_fullad() { record("Prealod_fullad"); }
    public static void game_desc() { record("game_desc"); }
    public static void playphone_showLederBoard() { record("playphone_showLederBoard"); }
    public static void playphone_submitscore() { record("playphone_submitscore"); }
    public static void showChartboost_FULLAD() { record("showChartboost_FULLAD"); }
    public static void showChartboost_MOREAPP() { record("showChartboost_MOREAPP"); }
    public static void showChartboost_VIDEO_ADD() { record("showChartboost_VIDEO_ADD"); }
    public static void showChartboost_VIDEOADD() { record("showChartboost_VIDEOADD"); }
    public static void Adcolony_V4V_Video() { record("Adcolony_V4V_Video"); }
    public static void APPNEXT_VIDEO_AD() { record("APPNEXT_VIDEO_AD"); }
    public static void viewBoard() { record("viewBoard"); }
    public static void showLeaderBoard() { record("showLeaderBoard"); }
    public static void isSignedIn() { record("isSignedIn"); }
    public static void gameServicesSignIn() { record("gameServicesSignIn"); }
    public static void gameServicesSignOut() { record("gameServicesSignOut"); }
    public static void Submit_Score(long score) { record("Submit_Score " + score); }
    public static void unlockAchievement() { record("unlockAchievement"); }
    public static void incrementAchievement() { record("incrementAchievement"); }
    public static void showAchievements() { record("showAchievements"); }
    public static void showLeaderboard() { record("showLeaderboard"); }
}
