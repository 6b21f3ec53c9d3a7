#include "loop/stop_signals.h"

#include <SDL2/SDL_hints.h>
#include <signal.h>

#include <atomic>
#include <initializer_list>

namespace stop_signals {

namespace {

// Lock-free, so the handler may set it and other threads (the store's open) read it.
std::atomic<int> gReceived{0};
static_assert(std::atomic<int>::is_always_lock_free);

void onSignal(int signo) {
    int none = 0;
    gReceived.compare_exchange_strong(none, signo);
}

}  // namespace

void install() {
    // Without this SDL turns SIGTERM and SIGINT into a quit event, which a script run never reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // SIGHUP: the terminal the run was started from closed.
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) sigaction(signo, &action, nullptr);
    // A pipe whose reader went away (`--trace /dev/stdout | head`) is that output's write error.
    signal(SIGPIPE, SIG_IGN);
}

int received() { return gReceived.load(); }

int exitStatus() {
    const int signo = received();
    return signo ? 128 + signo : 0;
}

}  // namespace stop_signals
