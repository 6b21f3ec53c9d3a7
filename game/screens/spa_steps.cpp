// spa_steps.cpp — the table of the spa stage's eleven steps.
#include "spa_steps.h"


namespace {

using S = spa_screen_playarea;

constexpr SpaOffset by(float dx, float dy) { return {true, dx, dy}; }
constexpr SpaStow at(double x, double y) { return {true, {x, y}}; }
constexpr SpaEffect play(const char* file) { return {SpaFx::Play, file}; }
constexpr SpaEffect say(const char* line) { return {SpaFx::Log, line}; }
constexpr SpaEffect later(void (S::*member)(float), float delay) {
    return {SpaFx::Later, nullptr, member, delay};
}

constexpr SpaEffect kStop{SpaFx::StopSounds};
constexpr SpaEffect kBurst{SpaFx::Burst};
constexpr SpaEffect kGate{SpaFx::Gate};
constexpr SpaEffect kSlide{SpaFx::Slide};
constexpr SpaEffect kHome{SpaFx::TrayHome};
constexpr SpaEffect kStow{SpaFx::Stow};
constexpr SpaEffect kCheck{SpaFx::RemoverCheck};
constexpr SpaEffect kRelease{SpaFx::Release};
constexpr SpaEffect kAdvance{SpaFx::Advance};
constexpr SpaEffect kShow{SpaFx::ShowTarget};

constexpr SpaOffset kOnHeld = by(0, 0);
constexpr SpaOffset kNone{};
constexpr SpaStow kNowhere{};

}  // namespace

const SpaStep kSpaSteps[kSpaStepCount] = {
    // 1: the applier spreads the face mask.
    {kTrayApplier, kHeldApplier, kMarker1, kSpaNone, kOnHeld, kNone, kOnHeld, kNone,
     SpaGesture::Fill, kFaceMask, 1, "Cream_playing.mp3", "intersects....",
     at(154.377, -2000), at(154.377, -2000), at(154.377, -2000), kNowhere,
     {kStop, kStow, kHome, kRelease},
     {kStow, kHome, kRelease, kAdvance, kStop, play("ohwow.mp3"), kBurst, kGate}},
    // 2: the shower washes the mask and the dirt off.
    {kTrayShower, kHeldShower, kMarker2, kShowerSpray, by(-80, 70), by(-70, 60), by(-80, 70),
     by(-30, 30), SpaGesture::Wash, kFaceMask, 1, "shower.mp3", "intersects....",
     at(414.949, -2000), at(414.949, -2000), at(414.949, -2000), at(414.949, -2000),
     {kStop, kHome, kStow, kRelease},
     {say("water... drop...."), kStow, kHome, kStop, play("cool.mp3"), kRelease, kAdvance,
      later(&S::water_drop_finish, 2.0f), kSlide, kBurst, kGate}},
    // 3: the dark-circle remover; it stays in hand when let go after a drag.
    {kTrayRemover, kHeldRemover, kMarker3, kSpaNone, by(-80, 70), kNone, by(-45, 40), kNone,
     SpaGesture::Fade, kLeftDarkCircle, 2, nullptr, "intersects....",
     at(154.377, -2000), kNowhere, kNowhere, kNowhere,
     {kHome, kCheck},
     {kStow, kHome, play("ohwow.mp3"), kRelease, kAdvance, kBurst, kGate}},
    // 4: the tweezers pull the eyebrow hairs (no burst at the end: every hair had its own).
    {kTrayTweezers, kHeldTweezers, kMarker4, kSpaNone, kNone, kNone, by(-50, 50), kNone,
     SpaGesture::Pluck, kEyebrow1, kEyebrowCount, nullptr, nullptr,
     at(660.537, -2000), at(660.537, -2000), at(660.537, -2000), kNowhere,
     {kStop, kHome, kStow, kRelease},
     {kHome, kStow, kAdvance, kRelease, kSlide, kStop, play("ohwow.mp3"), kGate}},
    // 5: the pimple remover.
    {kTrayPimpleRemover, kHeldPimpleRemover, kMarker5, kSpaNone, kNone, kNone, by(-120, 30), kNone,
     SpaGesture::Shrink, kPimple1, kPimpleCount, nullptr, nullptr,
     at(665.537, -2000), at(665.537, -2000), at(665.537, -2000), kNowhere,
     {kStop, kHome, kStow, kRelease},
     {kHome, kStow, kRelease, kAdvance, kStop, play("ohwow.mp3"), kBurst, kGate}},
    // 6: the mark remover takes the red marks the pimples left.
    {kTrayMarkRemover, kHeldMarkRemover, kMarker6, kSpaNone, kNone, kNone, by(-50, 20), kNone,
     SpaGesture::Shrink, kPimpleMark1, kPimpleCount, nullptr, nullptr,
     at(665.537, -2000), at(665.537, -2000), at(665.537, -2000), kNowhere,
     {kStop, kHome, kStow, kRelease},
     {kHome, kStow, kRelease, kAdvance, kSlide, kStop, play("ohwow.mp3"), kBurst, kGate}},
    // 7: the second applier spreads the second mask.
    {kTraySecondApplier, kHeldSecondApplier, kMarker7, kSpaNone, kNone, kNone, kOnHeld, kNone,
     SpaGesture::Fill, kSecondMask, 1, "Cream_playing.mp3", "cream intersects....",
     at(154.377, -2000), at(154.377, -2000), at(154.377, -2200), kNowhere,
     {kStop, kStow, kHome, kRelease},
     {kStow, kHome, kStop, play("ohwow.mp3"), kBurst, kRelease, kAdvance, kGate}},
    // 8: the second shower rinses the second mask off.
    {kTraySecondShower, kHeldSecondShower, kMarker8, kSecondShowerSpray, by(-80, 50), by(-70, 60),
     by(-80, 40), by(-30, 30), SpaGesture::Rinse, kSecondMask, 1, "shower.mp3", "intersects....",
     at(414.949, -2000), at(414.949, -2000), at(414.949, -2000), at(414.949, -2000),
     {kStop, kHome, kStow, kRelease},
     {kStow, kHome, kStop, play("cool.mp3"), kBurst, kRelease, kAdvance,
      later(&S::water_drop_finish, 2.0f), kGate}},
    // 9: the left cucumber; it stays in hand when let go.
    {kTrayLeftCucumber, kHeldLeftCucumber, kSpaNone, kSpaNone, kNone, kNone, kNone, kNone,
     SpaGesture::Place, kLeftEyeCucumber, 1, nullptr, nullptr,
     at(2000, 2000), kNowhere, kNowhere, kNowhere,
     {kHome, kStow},
     {kStow, kShow, kRelease, kGate, later(&S::cucumber_method, 1.0f)}},
    // 10: the right cucumber.
    {kTrayRightCucumber, kHeldRightCucumber, kSpaNone, kSpaNone, kNone, kNone, kNone, kNone,
     SpaGesture::Place, kRightEyeCucumber, 1, nullptr, nullptr,
     at(2000, 2000), kNowhere, kNowhere, kNowhere,
     {kHome, kStow},
     {kStow, kShow, kRelease, kGate, later(&S::cucumber_method2, 2.0f)}},
    // 11: the steamer; its step ends on a timer started by the first drag (tool_7_complitions).
    {kTraySteamer, kHeldSteamer, kSpaNone, kSteam, kNone, kNone, kNone, by(-20, 30),
     SpaGesture::Steam, kSpaNone, 0, "steam_playing.mp3", nullptr,
     at(190.949, -2000), kNowhere, kNowhere, at(170.949, -2000),
     {kStop, kHome, kStow},
     {kAdvance, kRelease, kHome, kStow, kStop, play("ohwow.mp3")}},
};
