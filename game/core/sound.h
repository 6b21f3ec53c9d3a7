// sound.h — the game's one way to play a sound effect.
//
// One-shot effects are played with playEffect from any screen, popup or panel. A looping effect
// belongs to the screen that starts it (Screen::playLoopingEffect), so that leaving the screen
// stops it: nothing but the globals and the store outlives a screen change.
#pragma once

// Plays the effect `file` (a resource name) once.
void playEffect(const char* file);
