// front_screens_support.h — fixture of the loading screen, main menu, language popup and settings
// panel tests: the screen fixture and the game's one music track.
#pragma once

#include "eng/audio.h"
#include "screen_fixture.h"

namespace front_test {

class FrontTest : public ScreenTest {
protected:
    using ScreenTest::ScreenTest;

    // What start-up does before the first screen: the one music track, looping.
    void startMusic() {
        eng::Audio* audio = eng::Audio::get();
        audio->playMusic("seaside_main_bg.mp3", true);
        audio->setMusicVolume(0.5f);
        audio->setEffectsVolume(1.0f);
    }
};

}  // namespace front_test
