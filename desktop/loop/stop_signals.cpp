#include "loop/stop_signals.h"

#include <SDL2/SDL_hints.h>
#include <signal.h>

namespace stop_signals {

namespace {

volatile sig_atomic_t gReceived = 0;

void onSignal(int signo) {
    if (gReceived == 0) gReceived = signo;
}

}  // namespace

void install() {
    // Without this SDL turns both signals into a quit event, which a script run never reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int received() { return gReceived; }

int exitStatus() { return gReceived ? 128 + gReceived : 0; }

}  // namespace stop_signals
