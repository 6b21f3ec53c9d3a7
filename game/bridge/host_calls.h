// host_calls.h — the game's one list of what it asks of the host activity.
//
// One row per AdmobHelper operation: the host's static method it calls, that method's JNI
// signature, the debug line written afterwards, whether a screen ever asks for it, and what the
// host is to do. AdmobHelper calls through these rows, a JNI lookup resolves every method named
// here up front, the desktop's stand-in host answers each row, and tests read the rows to check
// any host (the desktop's, a Java one) against them.
#pragma once

#include <cstddef>
#include <span>

// The operations, in table order.
enum class HostCall {
    // Asked for by the screens
    HintRewarded,
    GetScaleView,
    ShowVideo,
    ShowAdFullScreen,
    AppLovinFullAd,
    ExitDialog,
    MoreGames,
    RateUs,
    ShareApp,
    ShareFb,
    ShareTwitter,
    Game1Link,
    Game2Link,
    Game3Link,
    Game4Link,
    // The rest of the host interface, which no screen asks for
    ShowAd,
    HideAd,
    PrealodFullad,
    GameDesc,
    PlayphoneShowLederBoard,
    PlayphoneSubmitscore,
    ChartboostFullscreen,
    ChartboostMoreapp,
    ChartboostVideoAdd,
    ChartboostRewardedVideo,
    AdcolonyRewardedVideo,
    AppnextVideoAd,
    LeaderBoard,
    ViewBoard,
    IsSignedIn,
    SignIn,
    SignOut,
    SubmitScore,
    UnlockAchievement,
    IncrementAchievement,
    ShowAchievements,
    ShowLeaderboards,
    ShowLeaderboard,
};

// JNI signatures of the host methods: no arguments and no answer, a 64-bit argument, a float answer.
inline constexpr const char kVoidSignature[] = "()V";
inline constexpr const char kLongSignature[] = "(J)V";
inline constexpr const char kFloatSignature[] = "()F";

struct HostCallRow {
    HostCall call;
    const char* method;     // the host activity's static method, spelled as the host spells it
    const char* signature;  // one of the signatures above
    const char* logLine;    // written after the call, found or not; null: none
    bool askedByScreens;    // false: part of the interface, but no screen asks for it
    const char* what;       // what the host is to do
};

// Every row, in HostCall order. Two operations call "showLeaderBoard", so a method name can
// appear twice; each row is one operation.
std::span<const HostCallRow> hostCalls();
// The row of one operation.
const HostCallRow& hostCall(HostCall call);
