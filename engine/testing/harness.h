// harness.h — drives the engine on the null backend with virtual frames of exactly 1/60 s.
//
// A test starts a harness, runs a scene (or an app's launch), then plays frames and input:
//   eng::testing::Harness h;            // fresh engine, empty writable directory
//   h.run(MyScreen::createScene());
//   h.seconds(2.0);  h.tap({150, 200});  h.back();
//   EXPECT_TRUE(h.hasLog("You pressed back button"));
// Touches are design points, queued on the director as the platform queues them once converted.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "eng/input.h"
#include "eng/math.h"
#include "null_backend.h"

namespace eng {
class Node;
class Scene;
}  // namespace eng

namespace eng::testing {

struct HarnessOptions {
    std::string resourceDir;  // default: the built resource folder
    std::string language = "en";
    uint64_t seed = 1;
    // The game's design size, which the harness sets on the view as the game does at start-up,
    // and the window it is shown in.
    Size designSize{768, 1024};
    Size frameSize{768, 1024};
    std::string writableDir;  // default: a new temporary folder, removed afterwards
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    static constexpr double kFrame = 1.0 / 60.0;

    // Runs the scene as the first scene and plays one frame so it is on screen.
    void run(Scene* scene);
    // Stops the engine and starts it again on the same writable directory (a new process).
    void restart();

    void frame(int count = 1);
    // Frames for `s` seconds (rounded to whole frames).
    void seconds(double s);
    // Game time so far.
    double time() const;

    // Touches at design points (origin bottom-left) by finger 0 unless another is named.
    // tap = down, one frame, up, one frame.
    void tap(Vec2 p, int finger = 0);
    void down(Vec2 p, int finger = 0);
    void move(Vec2 p, int finger = 0);
    void up(Vec2 p, int finger = 0);
    // down, `steps` moves evenly spaced one per frame, up.
    void drag(Vec2 from, Vec2 to, int steps);
    void key(int code);
    void back() { key(kKeyBack); }

    // Debug lines written so far, in order.
    const std::vector<std::string>& logs() const { return logs_; }
    bool hasLog(const std::string& line) const;
    int countLog(const std::string& line) const;
    // Trace events (engine services and the game's host calls), in order.
    const std::vector<std::string>& traces() const { return traces_; }
    bool hasTrace(const std::string& event) const;
    void clearRecords();

    NullRenderBackend& render();
    NullAudioBackend& audio();

    Scene* scene() const;
    // The first layer of the running scene (the screen), cast as asked.
    template <class T>
    T* screen() const {
        return dynamic_cast<T*>(firstLayer());
    }
    // The first child of the running scene, or null.
    Node* firstLayer() const;
    // Nodes under the running scene, in drawing order.
    std::vector<Node*> findAll(const std::function<bool(Node*)>& match) const;
    Node* findByTag(int tag) const;
    // Sprite or menu item showing that picture.
    Node* findByImage(const std::string& file) const;
    std::vector<Node*> findAllByImage(const std::string& file) const;

    const std::string& writableDir() const { return options_.writableDir; }
    const HarnessOptions& options() const { return options_; }

private:
    void start();
    void stop();

    HarnessOptions options_;
    bool ownsWritableDir_ = false;
    std::vector<std::string> logs_;
    std::vector<std::string> traces_;
    NullRenderBackend* render_ = nullptr;
    NullAudioBackend* audio_ = nullptr;
};

}  // namespace eng::testing
