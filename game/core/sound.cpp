// sound.cpp — one-shot sound effects; looping ones live with their screen (screen.cpp).

#include "sound.h"

#include "eng/audio.h"

void playEffect(const char* file) { eng::Audio::get()->playEffect(file); }
