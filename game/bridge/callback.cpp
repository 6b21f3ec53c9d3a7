// callback.cpp — the host's report of a watched rewarded video, and the main-thread rule for it.
//
// The reward grant reads the reward flags and writes the settings store, which the main thread
// uses all the time without locks. So the grant runs only on the engine's main thread: a report
// from any other thread is handed to it and runs at the start of the next frame. The engine takes
// the hand-off under the lock its start and stop hold, so a report that comes while the game
// ends is dropped, never queued on a director that is going away.

#include <atomic>
#include <thread>

#include "eng/engine.h"
#include "eng/log.h"
#include "eng/settings.h"
#include "globals.h"
#include "host.h"

//------------------------------------------------------------------------------------------------
// State
//------------------------------------------------------------------------------------------------
namespace {

std::atomic<std::thread::id> mainThread{};

// Unlocks, in table order, every category whose video was asked for in this run.
void grantRewards() {
    eng::Settings* store = eng::Settings::get();
    for (const ItemCategory& category : kItemCategories) {
        if (*category.rewardFlag != 1) continue;
        store->setBool(category.key, true);
        store->flush();
    }
    eng::log("get_free_item_video callRewardedVideo");
}

}  // namespace

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------

void setMainThreadHere() { mainThread.store(std::this_thread::get_id()); }

bool isMainThread() { return mainThread.load() == std::this_thread::get_id(); }

void callCppMethod() {
    if (isMainThread() ? eng::isEngineRunning() : eng::postToEngineThread(grantRewards)) {
        if (isMainThread()) grantRewards();
        return;
    }
    // No main loop and no store to write to: the report cannot be honoured.
    eng::log("callCppMethod ignored: the game is not running");
}
