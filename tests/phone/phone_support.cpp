// phone_support.cpp — shared pieces of the phone layer's tests (see phone_support.h).
#include "phone_support.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "eng/log.h"

namespace phonetest {

// Counted before the game's own launch runs, so a launch that returns false counts too.
bool CountingApp::didFinishLaunching() {
    ++launches;
    return GameApp::didFinishLaunching();
}

void CountingApp::didEnterBackground() {
    ++backgrounds;
    GameApp::didEnterBackground();
}

void CountingApp::willEnterForeground() {
    ++foregrounds;
    GameApp::willEnterForeground();
}

// Never deleted, so the counts carry over from one test to the next: compare them with values read
// beforehand.
CountingApp& app() {
    // Lives as long as the process, as the phone's does.
    static auto* instance = new CountingApp;
    return *instance;
}

double VirtualClock::operator()() const {
    Shared& s = *shared;
    ++s.readings;
    // Runs before the step is added, so a step set in the callback already applies to this
    // reading. By default the first reading returns 1/60, not 0.
    if (s.onReading) s.onReading(s.readings);
    s.now += s.step;
    return s.now;
}

platform::LoopSetup loopSetup(const std::string& writableDir, const VirtualClock& clock) {
    platform::LoopSetup setup;
    setup.resourceDir = MOONLIT_RESOURCE_DIR;
    setup.writableDir = writableDir;
    setup.language = "en";
    setup.sdl.headless = true;
    setup.sdl.width = 192;
    setup.sdl.height = 256;
    // This copy shares its state with the caller's clock, so a test can change the step while the
    // loop runs.
    setup.clock = clock;
    return setup;
}

Records::Records() {
    // The sinks hold this object's address, so the destructor has to take them out.
    eng::setLogSink([this](const std::string& tag, const std::string& line) { logs.push_back(tag + ": " + line); });
    eng::setTraceSink([this](const std::string& event) { traces.push_back(event); });
}

Records::~Records() {
    eng::setLogSink(nullptr);
    eng::setTraceSink(nullptr);
}

int Records::countLogs(const std::string& line) const {
    // Whole entries only, tag included: "main: a" does not match "main: ab".
    return static_cast<int>(std::count(logs.begin(), logs.end(), line));
}

int Records::countTraces(const std::string& event) const {
    return static_cast<int>(std::count(traces.begin(), traces.end(), event));
}

void Records::clear() {
    logs.clear();
    traces.clear();
}

void pushEvent(unsigned type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

}  // namespace phonetest
