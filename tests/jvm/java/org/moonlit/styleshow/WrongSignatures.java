package org.moonlit.styleshow;

/**
 * A host activity whose methods carry the right names but the wrong signatures, or are not
 * static: the game must not find them.
 */
public final class WrongSignatures {
    public static int callRewardedVideo() { return 1; }
    public static double getScaleLevel() { return 0.5; }
    public static void Submit_Score(int score) {}
    public void displayVideoAds() {}

    private WrongSignatures() {}
}
