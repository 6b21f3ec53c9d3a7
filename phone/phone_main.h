// phone_main.h — the phone's main: the game on the platform frame loop until the app ends.
//
// SDL's phone activity starts SDL_main on a thread of its own once the libraries are loaded, and
// again in the same process when the system makes the activity anew: runPhone is safe to enter
// twice. The application object is the one JNI_OnLoad made (one per process), or one made here
// where no JVM loaded the library (a test).
#pragma once

#include "frame_loop.h"

// What a phone starts with: the writable folder its host gives (platformWritableDir()), the
// package's assets as the resources, full screen, presents paced by the display, and a seed of
// its own each run.
platform::LoopSetup phoneSetup();

// Portrait, the engine on the SDL backend, the app's launch, frames until the app ends, and the
// engine stopped (store closed). 0 when it ran, 1 when nothing could be shown.
int runPhone(const platform::LoopSetup& setup);
