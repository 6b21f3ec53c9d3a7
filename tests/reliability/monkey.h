// monkey.h — a seeded random player for the real game on the null backend.
//
// Each step picks one action: a tap on one of the screen's own things (enabled, visible menu
// items and pictures, all alike), a drag from one picture to another that scrubs about its end
// (how tools are used on the face; on the spa stage mostly the current step's tool onto the face
// part it works on), a tap anywhere, the back key, a watched video reported by the host, a trip
// to the background and back, or a few idle frames. The weights lean on the screen's own
// things, so the player gets through every screen and step rather than tapping empty space.
// The same seed gives the same game.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "GameApp.h"
#include "harness.h"
#include "host.h"

namespace monkey {

// A host that offers every method there is: void ones do nothing, "getScaleLevel" (and any
// other float method) answers `scale`. Counts the calls.
class AnyHost : public HostLookup {
public:
    explicit AnyHost(float scale = 1.0f) : scale_(scale) {}
    std::unique_ptr<HostMethod> find(const char* classPath, const char* name, const char* signature) override;
    uint64_t calls() const { return *calls_; }

private:
    float scale_;
    std::shared_ptr<uint64_t> calls_ = std::make_shared<uint64_t>(0);
};

// The player.
class Monkey {
public:
    Monkey(eng::testing::Harness& h, GameApp& app, uint64_t seed);

    // One action; it runs at least one frame.
    void step();
    // Steps until `frames` frames have been run in all.
    void playUntil(uint64_t frames);

    // Frames run so far (idle frames in the background included).
    uint64_t frames() const { return frames_; }
    // Screens (and popups) seen on top, by class name, with the frame of their first showing.
    const std::map<std::string, uint64_t>& screensSeen() const { return seen_; }
    // Frames spent on each screen (the scene's first layer), by class name.
    const std::map<std::string, uint64_t>& framesOnScreen() const { return framesOn_; }
    // Actions taken so far, by kind.
    const std::map<std::string, uint64_t>& actions() const { return actions_; }
    // Spa steps reached (1..11, 12 once finished), with how often each was reached.
    const std::map<int, uint64_t>& spaSteps() const { return spaSteps_; }
    // Sounds played, by file, with how often.
    const std::map<std::string, uint64_t>& sounds() const { return sounds_; }
    // From now on, every input the player gives goes to `lines` as well, one line each with the
    // frame it goes in on ("412 down 384.5 600"): one seed gives the same lines on every machine.
    void traceTo(std::vector<std::string>* lines) { trace_ = lines; }

private:
    void run(int frames);
    void noteScreens();
    void tapThing();
    void tapAnywhere();
    void dragAndScrub();
    bool useSpaTool();
    void scrub(eng::Vec2 from, eng::Vec2 to, int steps, int moves, float reach);
    void tapAt(eng::Vec2 p);
    void down(eng::Vec2 p);
    void move(eng::Vec2 p);
    void up(eng::Vec2 p);
    void note(const char* what, const eng::Vec2* p = nullptr);

    eng::testing::Harness& h_;
    GameApp& app_;
    std::mt19937_64 rng_;
    uint64_t frames_ = 0;
    std::map<std::string, uint64_t> seen_;
    std::map<std::string, uint64_t> framesOn_;
    std::map<std::string, uint64_t> actions_;
    std::map<int, uint64_t> spaSteps_;
    int lastSpaStep_ = 0;
    std::map<std::string, uint64_t> sounds_;
    std::map<std::pair<std::string, int>, uint64_t> tapped_;  // taps by screen and place
    std::vector<std::string>* trace_ = nullptr;
};

// Class name of a node as written in the code ("HelloWorld", "eng::Sprite").
std::string className(const eng::Node* node);

}  // namespace monkey
