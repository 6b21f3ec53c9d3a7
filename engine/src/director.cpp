// director.cpp — the view, the director's frame loop, the particle registry and the
// application base.
//
// Notes
//   The director owns the frame's modules: the scheduler (scheduler.cpp), the running actions
//   (action_runner.cpp) and the pending render-target saves (render_targets.cpp); each engine
//   run has its own director, so nothing of one run's frame state reaches the next.
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "action_runner.h"
#include "eng/backend.h"
#include "eng/director.h"
#include "eng/draw_list.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "eng/node.h"
#include "eng/particles.h"
#include "eng/sprite.h"
#include "internal.h"
#include "render_targets.h"
#include "scheduler.h"

namespace eng {

//------------------------------------------------------------------------------------------------
// Types
//------------------------------------------------------------------------------------------------
struct Director::Impl {
    struct Particles {
        // Null marks a removed entry that waits for sweepParticles().
        ParticleSystem* system;
        const Node* node;  // the same object, kept as a node for forgetNode()
    };
    // One queued event. For touches id is the touch id; for Key it carries the key code and design
    // stays at its default.
    struct Input {
        enum Kind { Down, Move, Up, Key } kind;
        int id;
        Vec2 design;
    };

    internal::Scheduler scheduler;
    internal::ActionRunner actions;
    internal::TargetSaves saves;

    std::vector<Particles> particles;
    // While set, removals only null their entry, because tickParticles() is walking the vector by
    // index.
    bool updatingParticles = false;

    std::vector<Input> input;
    // Guards mainQueue alone; the other members are used without it.
    std::mutex mainMutex;
    std::vector<std::function<void()>> mainQueue;
    uint64_t particleSerial = 0;
    std::unordered_map<std::string, internal::ParticleFile> particleFiles;
    // Both lists are kept between frames and reset before each use.
    DrawList screenList;
    DrawList overList;  // what the program draws over the frame

    void sweepParticles() {
        std::erase_if(particles, [](const Particles& p) { return p.system == nullptr; });
    }
    void tickParticles(double dt);
    void clearAll();
};

//------------------------------------------------------------------------------------------------
// State
//------------------------------------------------------------------------------------------------
namespace {
Director* gDirector = nullptr;

std::function<View*(const std::string&)>& viewFactory() {
    static auto* factory = new std::function<View*(const std::string&)>;  // outlives every view
    return *factory;
}

// Built on first use, so the attributes can be set before any view exists.
ContextAttributes& contextAttrs() {
    static ContextAttributes attrs;
    return attrs;
}

Director::Impl* impl() { return gDirector ? &gDirector->impl() : nullptr; }
}  // namespace

//------------------------------------------------------------------------------------------------
// The running engine's modules
//------------------------------------------------------------------------------------------------
internal::Scheduler* internal::scheduler() { return gDirector ? &gDirector->impl().scheduler : nullptr; }
// Null when no director exists, so callers must test the result, as addAction() does.
internal::ActionRunner* internal::actionRunner() { return gDirector ? &gDirector->impl().actions : nullptr; }
internal::TargetSaves* internal::targetSaves() { return gDirector ? &gDirector->impl().saves : nullptr; }

//------------------------------------------------------------------------------------------------
// View
//------------------------------------------------------------------------------------------------
View* View::createWithName(const std::string& name) {
    // An unset or empty factory falls back to a plain View.
    if (viewFactory()) return viewFactory()(name);
    return new View(name);
}

void View::setFactory(std::function<View*(const std::string& name)> factory) { viewFactory() = std::move(factory); }

void View::setContextAttributes(const ContextAttributes& attrs) { contextAttrs() = attrs; }

ContextAttributes View::contextAttributes() { return contextAttrs(); }

void View::setFrameSize(float w, float h) {
    if (frame_ == Size(w, h)) return;
    frame_ = Size(w, h);
    internal::drawnChanged();
}

void View::setDesignResolutionSize(float w, float h, ResolutionPolicy) {
    if (w <= 0 || h <= 0) {
        logTag("eng", "design resolution %gx%g ignored", static_cast<double>(w), static_cast<double>(h));
        return;
    }
    if (design_ == Size(w, h)) return;
    design_ = Size(w, h);
    internal::drawnChanged();
}

// Scales each axis on its own and flips y, which runs down in the view and up in the design. With
// a 1920x1080 frame and a 960x540 design, (480, 270) gives x = 480 * 960 / 1920 = 240 and y = 540
// - 270 * 540 / 1080 = 405. A frame without area returns the point unchanged, which avoids
// dividing by zero.
Vec2 View::convertToDesign(Vec2 p) const {
    if (frame_.width <= 0 || frame_.height <= 0) return p;
    return {p.x * design_.width / frame_.width, design_.height - p.y * design_.height / frame_.height};
}

// The inverse of convertToDesign(): y is flipped before it is scaled. With the same sizes, (240,
// 405) gives x = 480 and y = (540 - 405) * 1080 / 540 = 270.
Vec2 View::convertToView(Vec2 p) const {
    if (design_.width <= 0 || design_.height <= 0) return p;
    return {p.x * frame_.width / design_.width, (design_.height - p.y) * frame_.height / design_.height};
}

//------------------------------------------------------------------------------------------------
// Director: life and view
//------------------------------------------------------------------------------------------------
Director* Director::get() { return gDirector; }

Director::Director() : impl_(std::make_unique<Impl>()) {
    if (!gDirector) gDirector = this;
}

Director::~Director() {
    // Runs while gDirector still points here, so nodes destroyed by end() can still reach this
    // director's modules through forgetNode().
    end();
    if (gDirector == this) gDirector = nullptr;
}

void Director::setView(View* view) {
    view_.reset(view);
    requestRedraw();
}

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(); }

//------------------------------------------------------------------------------------------------
// Director: scenes
//------------------------------------------------------------------------------------------------
namespace {
// Traces the name of the scene's first child, not of the scene itself, or a dash when it has no
// children.
void traceScene(Scene* scene) {
    if (!isTracing()) return;
    const auto& kids = scene->getChildren();
    trace("scene " + (kids.empty() ? std::string("-") : kids.front()->dumpName()));
}
}  // namespace

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logTag("eng", "runWithScene: null scene ignored");
        return;
    }
    if (running_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    running_ = scene;
    traceScene(scene);
    countScreen();
    requestRedraw();
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logTag("eng", "replaceScene: null scene ignored");
        return;
    }
    // Already pending and already retained; going on would release and clean up the very scene
    // being asked for.
    if (scene == next_) return;
    if (scene == running_) {
        // The last request wins: staying on the running scene cancels a pending switch.
        if (next_) {
            next_->cleanup();
            next_->release();
            next_ = nullptr;
        }
        return;
    }
    // This reference is passed on to running_ at the switch. It is taken before the earlier
    // request is released, so that release cannot destroy the new scene.
    scene->retain();
    if (next_) {
        // An earlier request in the same frame loses; its scene never entered.
        next_->cleanup();
        next_->release();
    }
    next_ = scene;
}

// Leaves the running scene in the order exit, cleanup, release, while a pending one gets no
// onExit() because it never entered. Each pointer is nulled before its release, so code run by the
// destruction finds no half-destroyed scene through the director. A second call finds both
// pointers null and just clears again.
void Director::end() {
    Impl& im = *impl_;
    if (running_) {
        running_->onExit();
        running_->cleanup();
        Scene* s = running_;
        running_ = nullptr;
        s->release();
    }
    if (next_) {
        next_->cleanup();
        Scene* s = next_;
        next_ = nullptr;
        s->release();
    }
    im.clearAll();
    drainReleasePool();
    // Nodes destroyed by the drain may have left marks behind.
    im.clearAll();
}

void Director::Impl::clearAll() {
    scheduler.clear();
    actions.clear();
    particles.clear();
    particleFiles.clear();
    saves.clear();
    input.clear();
    // Only mainQueue is shared with other threads, so the lock is taken for this last step alone.
    std::lock_guard<std::mutex> lock(mainMutex);
    mainQueue.clear();
}

//------------------------------------------------------------------------------------------------
// Director: input
//------------------------------------------------------------------------------------------------
void Director::queueTouchDown(int id, Vec2 p) { impl_->input.push_back({Impl::Input::Down, id, p}); }
// Events of all kinds share one queue and are dispatched in arrival order by the next
// updateFrame(). The point is passed on as it is, so callers must already have it in design
// coordinates.
void Director::queueTouchMove(int id, Vec2 p) { impl_->input.push_back({Impl::Input::Move, id, p}); }
void Director::queueTouchUp(int id, Vec2 p) { impl_->input.push_back({Impl::Input::Up, id, p}); }
void Director::queueKeyReleased(int keyCode) { impl_->input.push_back({Impl::Input::Key, keyCode, Vec2()}); }

void Director::runOnMainThread(std::function<void()> fn) {
    // An empty function would throw when updateFrame() calls it, so it is dropped here.
    if (!fn) return;
    std::lock_guard<std::mutex> lock(impl_->mainMutex);
    impl_->mainQueue.push_back(std::move(fn));
}

//------------------------------------------------------------------------------------------------
// Director: the frame
//------------------------------------------------------------------------------------------------
void Director::runFrame(double dt) {
    // While not animating, nothing is updated or drawn, and queued tasks and input wait for a
    // later frame.
    if (!animating_) return;
    updateFrame(dt);
    drawFrame();
}

void Director::updateFrame(double dt) {
    Impl& im = *impl_;
    if (!(dt >= 0)) dt = 0;  // also catches NaN

    // 1. work handed over from other threads, then input
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(im.mainMutex);
        tasks.swap(im.mainQueue);
    }
    for (auto& fn : tasks) fn();
    std::vector<Impl::Input> events;
    events.swap(im.input);
    // Input is drawn at once: a finger down may light a button that nothing else moves.
    if (!events.empty()) requestRedraw();
    for (const Impl::Input& e : events) {
        switch (e.kind) {
            case Impl::Input::Down: dispatcher_.dispatchTouchBegan(e.id, e.design); break;
            case Impl::Input::Move: dispatcher_.dispatchTouchMoved(e.id, e.design); break;
            case Impl::Input::Up: dispatcher_.dispatchTouchEnded(e.id, e.design); break;
            case Impl::Input::Key: dispatcher_.dispatchKeyReleased(e.id); break;
        }
    }

    // 2. actions, timers and per-frame callbacks, particles. Timers made so far, the ones this
    // frame's input started among them, count the time this frame moves the clock by; the
    // actions input started step now too. What the steps below start counts from the next frame.
    totalTime_ += dt;
    ++frames_;
    im.scheduler.armRunning();
    im.actions.tick(dt);
    im.scheduler.tick(dt);
    im.tickParticles(dt);

    // 3. scene switch
    const bool switching = next_ != nullptr;
    if (switching) {
        Scene* old = running_;
        running_ = next_;
        next_ = nullptr;
        if (old) {
            // What the old screen shows is what a way back to it needs kept.
            if (TextureCache* cache = TextureCache::get()) cache->noteShownTextures();
            old->onExit();
            old->cleanup();
        }
        traceScene(running_);
        countScreen();
        requestRedraw();
        running_->onEnter();
        if (old) old->release();
        // Pictures only screens left behind showed go, with their texture memory, beyond a
        // budget kept for the way back; the new screen's were only sized when it was built.
        if (TextureCache* cache = TextureCache::get()) cache->trimUnusedTextures();
        if (AudioBackend* audio = audioBackend()) audio->screenChanged();
    }
    // Pictures asked for this frame are decoded now, after the trim, so a new screen's pictures
    // take the memory (and atlas space) the old screen's gave back.
    if (TextureCache* cache = TextureCache::get()) cache->decodePendingImages();
    if (switching && afterSceneSwitch_) afterSceneSwitch_();
}

bool Director::drawFrame() {
    if (!frameChanged()) {
        skipFrame();
        return false;
    }
    drawScene();
    presentFrame();
    return true;
}

void Director::skipFrame() {
    // The screen keeps the last picture; a picture the game asked to save is still written on
    // its frame, from the render target it was drawn into.
    if (RenderBackend* backend = renderBackend()) {
        impl_->saves.runPending(*backend);
        backend->frameSkipped();
    }
    ++screenRow().skipped;
    drainReleasePool();
}

void Director::countScreen() {
    const auto& kids = running_ ? running_->getChildren() : std::vector<Node*>();
    const std::string name = kids.empty() ? std::string("-") : kids.front()->dumpName();
    for (size_t i = 0; i < screenFrames_.size(); ++i) {
        if (screenFrames_[i].screen == name) {
            screen_ = i;
            return;
        }
    }
    screen_ = screenFrames_.size();
    screenFrames_.push_back({name, 0, 0});
}

Director::ScreenFrames& Director::screenRow() {
    if (screenFrames_.empty()) countScreen();
    return screenFrames_[screen_];
}

void Director::drawScene() {
    Impl& im = *impl_;
    // 4. draw, then pending saves
    RenderBackend* backend = renderBackend();
    if (!backend) return;
    // Changes made from here on (while drawing) are drawn by the next frame.
    drawnChanges_ = changes_;
    const Size frame = view_ ? view_->getFrameSize() : Size();
    const int w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
    backend->beginFrame(w, h);
    im.screenList.reset(frame.width, frame.height, internal::designToTarget(getWinSize(), frame.width, frame.height, false));
    if (running_) running_->visit(im.screenList, Affine::identity(), 1.0f);
    backend->drawList(im.screenList, 0, false);
    lastQuads_ = im.screenList.quadCount();
    im.saves.runPending(*backend);
}

// Adds to the frame that drawScene() began, with no beginFrame() of its own, so it belongs before
// presentFrame(). It uses a separate list, which leaves the scene's list and quad count untouched.
void Director::drawOver(Node* root) {
    RenderBackend* backend = renderBackend();
    if (!backend || !root) return;
    Impl& im = *impl_;
    const Size frame = view_ ? view_->getFrameSize() : Size();
    im.overList.reset(frame.width, frame.height, internal::designToTarget(getWinSize(), frame.width, frame.height, false));
    root->visit(im.overList, Affine::identity(), 1.0f);
    backend->drawList(im.overList, 0, false);
}

void Director::presentFrame() {
    // 5. present
    if (RenderBackend* backend = renderBackend()) {
        backend->present();
        lastDrawCalls_ = backend->drawCallsThisFrame();
        presentedChanges_ = drawnChanges_;
    }
    ++screenRow().drawn;
    drainReleasePool();
}

bool Director::saveScreenshot(const std::string& path, int width, int height) {
    RenderBackend* backend = renderBackend();
    if (!backend || width <= 0 || height <= 0) return false;
    return backend->saveScreenshot(path, width, height);
}

//------------------------------------------------------------------------------------------------
// Frame steps
//------------------------------------------------------------------------------------------------
void Director::Impl::tickParticles(double dt) {
    updatingParticles = true;
    // Fixed before the loop: a system added by an update is first stepped in the next frame.
    const size_t n = particles.size();
    for (size_t i = 0; i < n; ++i) {
        ParticleSystem* ps = particles[i].system;
        // A finished system is skipped but stays registered until it is removed or its node
        // forgotten.
        if (!ps || !ps->isRunning() || ps->isFinished()) continue;
        // Keeps the system alive through its own update, which may drop the last other reference.
        // If the release below destroys it, its entry is only nulled, since updatingParticles is
        // still set.
        ps->retain();
        ps->update(static_cast<float>(dt));
        ps->release();
    }
    updatingParticles = false;
    sweepParticles();
}

//------------------------------------------------------------------------------------------------
// Internal: nodes and particles
//------------------------------------------------------------------------------------------------
void internal::drawnChanged() {
    if (gDirector) gDirector->requestRedraw();
}

//------------------------------------------------------------------------------------------------
// Internal: nodes and particles
//------------------------------------------------------------------------------------------------
void internal::forgetNode(Node* node) {
    Director::Impl* im = impl();
    if (!im) return;
    im->scheduler.removeAll(node);
    im->actions.removeAll(node);
    for (auto& p : im->particles)
        if (p.node == node) p.system = nullptr;
    if (!im->updatingParticles) im->sweepParticles();
    // gDirector is not null here, since impl() has just returned its data.
    gDirector->getEventDispatcher()->removeListenersFor(node);
}

void internal::addParticleSystem(ParticleSystem* system) {
    Director::Impl* im = impl();
    if (!im || !system) return;
    // A system registered twice would be stepped twice a frame.
    for (const auto& p : im->particles)
        if (p.system == system) return;
    im->particles.push_back({system, system});
}

void internal::removeParticleSystem(ParticleSystem* system) {
    Director::Impl* im = impl();
    if (!im || !system) return;
    // Nulled rather than erased, so this also works from inside a system's update; the sweep then
    // falls to tickParticles().
    for (auto& p : im->particles)
        if (p.system == system) p.system = nullptr;
    if (!im->updatingParticles) im->sweepParticles();
}

uint64_t internal::nextParticleSeed() {
    Director::Impl* im = impl();
    // Counts 1, 2, 3 and so on within one director and starts over with a new one, so systems
    // created in the same order get the same seeds in each run. 0 is returned only when no
    // director exists.
    return im ? ++im->particleSerial : 0;
}

// The map belongs to the director and is emptied by end(), so pointers into it must not be kept
// past that.
std::unordered_map<std::string, internal::ParticleFile>* internal::particleFiles() {
    Director::Impl* im = impl();
    return im ? &im->particleFiles : nullptr;
}

}  // namespace eng
