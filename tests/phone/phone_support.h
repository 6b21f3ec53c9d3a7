// phone_support.h — what the phone layer's tests share: the one application object of the test
// process (counting the lifecycle calls it hears), a virtual clock, and log and trace capture.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameApp.h"
#include "frame_loop.h"

namespace phonetest {

// The game's application object, counting what the platform tells it. One per process, as on a
// phone: made at first use, and found by the phone's main as the one JNI_OnLoad would have made.
class CountingApp : public GameApp {
public:
    bool didFinishLaunching() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    int launches = 0;
    int backgrounds = 0;
    int foregrounds = 0;
};
CountingApp& app();

// A clock that goes `step` seconds further at each reading (the loop reads it once a frame), and
// calls `onReading` with the number of readings so far first. Copies share it.
struct VirtualClock {
    struct Shared {
        int readings = 0;
        double now = 0;
        double step = 1.0 / 60.0;
        std::function<void(int reading)> onReading;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    double operator()() const;
};

// The loop's setup for a test: headless (SDL's offscreen driver, a small window: screenshots are
// drawn at full size whatever it is), the built resource folder, `writableDir`, language "en",
// seed 1, `clock`.
platform::LoopSetup loopSetup(const std::string& writableDir, const VirtualClock& clock = {});

// Log lines ("tag: line") and trace events while it lives.
class Records {
public:
    Records();
    ~Records();
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    std::vector<std::string> logs;
    std::vector<std::string> traces;
    int countLogs(const std::string& line) const;
    int countTraces(const std::string& event) const;
    void clear();
};

// Pushes one event of this type onto SDL's queue.
void pushEvent(unsigned type);

}  // namespace phonetest
