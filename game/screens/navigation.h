// navigation.h — the game's list of full screens and the one way to go from one to another.
//
// A screen names where it goes by ScreenId and never includes the header of the screen it goes
// to; navigation.cpp is the one file that knows every screen class. Adding a screen is one enum
// value and one table row there. Popups and panels are children of a screen, not screens.
#pragma once

#include <string>
#include <vector>

#include "eng/fwd.h"

class PictureList;

enum class ScreenId {
    Loading,    // the animated loading screen, first at start-up
    Menu,       // the main menu
    Level,      // the level map: the four stages, the rate button, the games link
    GamesLink,  // the other games' thumbnails
    Spa,        // stage 1: cleaning up
    Makeup,     // stage 2
    Dressup,    // stage 3
    Photo,      // stage 4: backgrounds, capture and sharing
};

// A new scene holding a newly built `screen`. Never null: a screen whose build fails leaves the
// scene empty (the engine logs the child it ignored).
eng::Scene* createScreenScene(ScreenId screen);
// Replaces the running scene with a new one holding `screen`, at the end of this frame.
void goTo(ScreenId screen);
// The screen's name, for log lines and tests.
const char* screenName(ScreenId screen);
// The pictures the screen's build would put up now (the stages' carried layers as they stand,
// the title of the chosen language, the sound button as set), read from the rows it builds from,
// and those its animations show later.
void screenPictures(ScreenId screen, PictureList& list);
// The pictures the build would put up now, each once and sorted by name, for loading them ahead.
std::vector<std::string> buildPictures(ScreenId screen);
// Starts loading the screen's pictures a few a frame, for a goTo(screen) a moment later, so the
// screen's first frame does not decode them all at once. Keep, for a screen the running one can
// switch to at once, keeps the pictures kept for the way back.
void loadScreenAhead(ScreenId screen, eng::WayBack wayBack = eng::WayBack::Drop);
