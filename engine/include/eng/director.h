// director.h — the view, render targets and the director (running scene, frame loop).
//
// One frame (Director::runFrame):
//   1. deliver queued input (touches, in design points as the platform queued them, and released
//      keys);
//   2. advance by dt: running actions first, then timers and per-frame callbacks in the order they
//      were scheduled, then particle systems. Timers and actions started before this step (by
//      step 1's input, or between frames) count this frame's dt; those started during it or
//      later count from the next frame, so a delay ends exactly its length after it was asked for;
//   3. if a scene replacement was asked for, switch now: the old scene exits, is cleaned up
//      (its schedules, actions and listeners stop) and released; the new one enters;
//   4. draw the running scene, then run pending render-target saves;
//   5. present; then the release pool is drained.
// A replacement asked for in a handler never destroys the screen whose code is running.
// While the animation is stopped (background) runFrame does nothing.
//
// A frame in which nothing drawn changed since the last present is not drawn (steps 4 and 5 are
// left out but for the saves and the release pool) and the last picture stays on the screen.
// What changes what is drawn says so (requestRedraw): the node setters, running actions and
// frame animations through them, live particles, input, a scene switch, a new view size, and
// the backend for a window exposed, resized or restored and a lost device.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/input.h"
#include "eng/math.h"

namespace eng {

class Scene;
class Node;
class Sprite;
class Texture;
class RenderBackend;
class AudioBackend;
class DrawList;

// Framebuffer attributes asked for before the window exists.
struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

enum class ResolutionPolicy { ExactFit };

// The window as the engine sees it: its pixel size and the design resolution mapped onto it.
class View {
public:
    // Creates the platform's view by name (through the factory the program installed).
    static View* createWithName(const std::string& name);
    // The program that owns the platform installs how views are made.
    static void setFactory(std::function<View*(const std::string& name)> factory);
    // Attributes handed over by the app before the view exists; read by the factory.
    static void setContextAttributes(const ContextAttributes& attrs);
    static ContextAttributes contextAttributes();

    explicit View(std::string name) : name_(std::move(name)) {}
    virtual ~View() = default;
    const std::string& name() const { return name_; }

    // Window pixel size (a new one is drawn at once).
    void setFrameSize(float w, float h);
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    // Window pixels (origin top-left) to design coordinates (origin bottom-left), exact fit.
    Vec2 convertToDesign(Vec2 viewPoint) const;
    // Design coordinates to window pixels.
    Vec2 convertToView(Vec2 designPoint) const;

private:
    std::string name_;
    Size frame_;
    Size design_;  // none until the game sets it
};

// What became of the last save asked for under a file name, in this engine run.
enum class PictureSave {
    None,     // none asked for (a file of that name is an earlier run's, or anyone's)
    Queued,   // asked for, waiting for the next drawing pass
    Written,  // written whole
    Failed,   // refused or not written (the log says why); what lies under the name is not it
};

// A picture drawn off screen. Its texture holds rows bottom-up, like a GL framebuffer.
class RenderTarget {
public:
    static std::unique_ptr<RenderTarget> create(int width, int height);
    ~RenderTarget();
    // Draws `node` and its children into the target now, as they are at this moment, in design
    // coordinates (the target covers the design space). Clears the target first.
    void render(Node* node);
    // Queues saving as a PNG with alpha under `fileName` in the writable directory; written
    // (atomically) during the next drawing pass.
    void saveToFile(const std::string& fileName);
    // The last save under `fileName` in this engine run, so a reader of the file (the host's
    // share) knows whether it holds a picture this run saved whole.
    static PictureSave lastSave(const std::string& fileName);
    Texture* getTexture() const { return texture_; }
    // A sprite showing the picture upright.
    Sprite* getSprite() const;

private:
    RenderTarget() = default;
    Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
};

class Director {
public:
    static Director* get();

    void setView(View* view);
    View* getView() const { return view_.get(); }
    // The design size the game set on the view (empty without a view).
    Size getWinSize() const;

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { stats_ = on; }
    bool isDisplayStats() const { return stats_; }

    void runWithScene(Scene* scene);
    // Asks for a replacement at step 3 of the current (or next) frame; the last request wins.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }

    // Background / foreground.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    EventDispatcher* getEventDispatcher() { return &dispatcher_; }

    // Input from the platform, queued for step 1 of the next frame. Touches in design points
    // (origin bottom-left): the platform converts its window pixels once, with
    // View::convertToDesign, and nothing converts them again.
    void queueTouchDown(int id, Vec2 designPoint);
    void queueTouchMove(int id, Vec2 designPoint);
    void queueTouchUp(int id, Vec2 designPoint);
    void queueKeyReleased(int keyCode);
    // Runs fn at the start of the next frame on the main thread. Safe to call from any thread.
    void runOnMainThread(std::function<void()> fn);
    // Runs fn at the end of the update of every frame that switched scenes, once the old scene
    // and the pictures only it showed are gone and the new one's are decoded: where a program
    // gives memory back to the system. Null: nothing.
    void setAfterSceneSwitch(std::function<void()> fn) { afterSceneSwitch_ = std::move(fn); }

    // One frame of dt seconds (see the header comment). Does nothing while the animation is stopped.
    void runFrame(double dt);
    // Steps 1-3 and steps 4-5 of a frame on their own, so benchmarks can time them apart;
    // runFrame is the two in a row. Neither looks at the animation switch. drawFrame draws only
    // when frameChanged(), and otherwise ends the frame with skipFrame(); true when it drew.
    void updateFrame(double dt);
    bool drawFrame();
    // Step 4 and step 5 of drawFrame apart, for a program that draws its own things over the
    // frame before it is shown (drawOver, or a UI of its own on the native renderer). Such a
    // program asks frameChanged() first and calls skipFrame() instead when it says no.
    void drawScene();
    void presentFrame();

    // Something drawn changed: the next frame is drawn. A program that draws its own things
    // over the game calls it when they change.
    void requestRedraw() { ++changes_; }
    // True when the frame to come must be drawn: something drawn changed since the last
    // present (or since the drawScene that present showed), or skipping is off.
    bool frameChanged() const { return !skipUnchanged_ || changes_ != presentedChanges_; }
    // Ends a frame that is not drawn: the pending render-target saves are written and the
    // release pool drained, as a drawn frame would; the screen keeps the last picture.
    void skipFrame();
    // On by default. Off, every frame is drawn (to compare the pictures both ways, and for
    // benchmarks that time drawing).
    void setSkipUnchangedFrames(bool on) { skipUnchanged_ = on; }
    bool skipsUnchangedFrames() const { return skipUnchanged_; }
    // Frames presented and frames skipped, per screen (the running scene's first child, as a
    // scene trace names it), in the order the screens were first shown.
    struct ScreenFrames {
        std::string screen;
        uint64_t drawn = 0;
        uint64_t skipped = 0;
    };
    const std::vector<ScreenFrames>& screenFrames() const { return screenFrames_; }
    // Draws `root` (design coordinates, outside the running scene) over what drawScene drew.
    // Screenshots show it; captures and saved pictures do not.
    void drawOver(Node* root);
    // Game time advanced so far (sum of dt of frames run).
    double getTotalTime() const { return totalTime_; }
    uint64_t getFrameCount() const { return frames_; }
    // Writes the last drawn frame as a PNG of the given size (after step 4).
    bool saveScreenshot(const std::string& path, int width, int height);
    // Quads and draw calls of the last frame.
    size_t lastQuadCount() const { return lastQuads_; }
    int lastDrawCalls() const { return lastDrawCalls_; }

    // Ends the running scene and releases everything (shutdown).
    void end();

    // Internal: the scheduler keeps its own state; the director owns it.
    struct Impl;
    Impl& impl() { return *impl_; }

    Director();
    ~Director();

private:
    std::unique_ptr<View> view_;
    std::unique_ptr<Impl> impl_;
    EventDispatcher dispatcher_;
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    double interval_ = 1.0 / 60.0;
    double totalTime_ = 0;
    uint64_t frames_ = 0;
    size_t lastQuads_ = 0;
    int lastDrawCalls_ = 0;
    bool stats_ = false;
    bool animating_ = true;
    // Changes asked for so far, those the frame being drawn shows and those the screen shows.
    uint64_t changes_ = 1;
    uint64_t drawnChanges_ = 0;
    uint64_t presentedChanges_ = 0;
    bool skipUnchanged_ = true;
    std::vector<ScreenFrames> screenFrames_;
    size_t screen_ = 0;  // the running screen's row of screenFrames_
    // Points screen_ at the running scene's row of screenFrames_, made when first shown.
    void countScreen();
    ScreenFrames& screenRow();
    std::function<void()> afterSceneSwitch_;
};

}  // namespace eng
