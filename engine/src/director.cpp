// director.cpp — the view, render targets, the director's frame loop, the scheduler, running
// actions and the application base.
//
// Notes
//   Scheduler clock: a schedule counts the frames that come after the one in which it was made
//   and its node runs. A screen's schedules count from the frame that switched to it (made in
//   its build, they start with the switch), one made in a handler or a callback of frame N
//   counts from frame N + 1. So a one-shot of delay d fires exactly d seconds of frames later, a
//   delay of 0 fires on the next frame, and 10 s on a fresh screen fire on its 600th frame.
//   Comparisons allow 1e-6 s so float delays land on the frame they name.
//   Entries are never erased while their step runs (a callback may stop itself or others);
//   they are marked and swept afterwards.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_map>

#include "eng/action.h"
#include "eng/backend.h"
#include "eng/director.h"
#include "eng/draw_list.h"
#include "eng/node.h"
#include "eng/particles.h"
#include "eng/services.h"
#include "eng/sprite.h"
#include "internal.h"

namespace eng {

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {
constexpr double kTimeTolerance = 1e-6;
}  // namespace

//------------------------------------------------------------------------------------------------
// Types
//------------------------------------------------------------------------------------------------
struct Director::Impl {
    struct Schedule {
        Node* node;
        std::string key;
        std::function<void(float)> fn;
        bool once;
        double delay;
        double interval;
        double elapsed = 0;
        bool armed = false;
        bool dead = false;
    };
    struct Running {
        Node* target;
        Action* action;
        bool started = false;
        bool dead = false;
    };
    struct Particles {
        ParticleSystem* system;
        const Node* node;  // the same object, kept as a node for forgetNode()
    };
    struct Save {
        Texture* texture;
        std::string fileName;
    };
    struct Input {
        enum Kind { Down, Move, Up, Key } kind;
        int id;
        Vec2 view;
    };

    std::vector<std::unique_ptr<Schedule>> schedules;
    std::unordered_map<const Node*, int> scheduleCounts;
    bool ticking = false;
    bool schedulesDead = false;

    std::vector<Running> actions;
    std::unordered_map<const Node*, int> actionCounts;
    bool stepping = false;
    bool actionsDead = false;

    std::vector<Particles> particles;
    bool updatingParticles = false;

    std::vector<Save> saves;
    std::vector<Input> input;
    std::mutex mainMutex;
    std::vector<std::function<void()>> mainQueue;
    uint64_t particleSerial = 0;
    DrawList screenList;

    void markScheduleDead(Schedule& s) {
        if (s.dead) return;
        s.dead = true;
        schedulesDead = true;
        if (--scheduleCounts[s.node] <= 0) scheduleCounts.erase(s.node);
    }
    void sweepSchedules() {
        if (!schedulesDead) return;
        std::erase_if(schedules, [](const std::unique_ptr<Schedule>& s) { return s->dead; });
        schedulesDead = false;
    }
    void markActionDead(Running& r) {
        if (r.dead) return;
        r.dead = true;
        actionsDead = true;
        if (--actionCounts[r.target] <= 0) actionCounts.erase(r.target);
    }
    void sweepActions() {
        if (!actionsDead) return;
        for (Running& r : actions)
            if (r.dead) delete r.action;
        std::erase_if(actions, [](const Running& r) { return r.dead; });
        actionsDead = false;
    }
    // Schedules whose node has just started running (the scene switch) count from the next frame.
    void armRunningSchedules() {
        for (auto& s : schedules)
            if (!s->dead && s->node->isRunning()) s->armed = true;
    }
    void sweepParticles() {
        std::erase_if(particles, [](const Particles& p) { return p.system == nullptr; });
    }

    void tickActions(double dt);
    void tickSchedules(double dt);
    void tickParticles(double dt);
    void clearAll();
};

//------------------------------------------------------------------------------------------------
// State
//------------------------------------------------------------------------------------------------
namespace {
Director* gDirector = nullptr;
Application* gApplication = nullptr;

std::function<View*(const std::string&)>& viewFactory() {
    static std::function<View*(const std::string&)> factory;
    return factory;
}

ContextAttributes& contextAttrs() {
    static ContextAttributes attrs;
    return attrs;
}

Director::Impl* impl() { return gDirector ? &gDirector->impl() : nullptr; }

// A relative path with no ".." component: it cannot leave the folder it is joined to.
bool isPlainRelativePath(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part == ".." || (part.empty() && end == name.size())) return false;
        start = end + 1;
    }
    return true;
}

// Design space onto a target of w x h pixels; the screen has its origin top-left, a render
// target keeps GL's bottom-up rows.
Affine designToTarget(Size design, float w, float h, bool bottomUp) {
    const float sx = design.width > 0 ? w / design.width : 1.0f;
    const float sy = design.height > 0 ? h / design.height : 1.0f;
    return bottomUp ? Affine{sx, 0, 0, sy, 0, 0} : Affine{sx, 0, 0, -sy, 0, h};
}
}  // namespace

//------------------------------------------------------------------------------------------------
// View
//------------------------------------------------------------------------------------------------
View* View::createWithName(const std::string& name) {
    if (viewFactory()) return viewFactory()(name);
    return new View(name);
}

void View::setFactory(std::function<View*(const std::string& name)> factory) { viewFactory() = std::move(factory); }

void View::setContextAttributes(const ContextAttributes& attrs) { contextAttrs() = attrs; }

ContextAttributes View::contextAttributes() { return contextAttrs(); }

void View::setDesignResolutionSize(float w, float h, ResolutionPolicy) {
    if (w <= 0 || h <= 0) {
        logTag("eng", "design resolution %gx%g ignored", static_cast<double>(w), static_cast<double>(h));
        return;
    }
    design_ = Size(w, h);
}

Vec2 View::convertToDesign(Vec2 p) const {
    if (frame_.width <= 0 || frame_.height <= 0) return p;
    return {p.x * design_.width / frame_.width, design_.height - p.y * design_.height / frame_.height};
}

Vec2 View::convertToView(Vec2 p) const {
    if (design_.width <= 0 || design_.height <= 0) return p;
    return {p.x * frame_.width / design_.width, (design_.height - p.y) * frame_.height / design_.height};
}

//------------------------------------------------------------------------------------------------
// RenderTarget
//------------------------------------------------------------------------------------------------
std::unique_ptr<RenderTarget> RenderTarget::create(int width, int height) {
    std::unique_ptr<RenderTarget> rt(new RenderTarget());
    rt->width_ = std::max(0, width);
    rt->height_ = std::max(0, height);
    RenderBackend* backend = renderBackend();
    const uint32_t id = backend && width > 0 && height > 0 ? backend->createRenderTarget(width, height) : 0;
    if (id == 0) {
        // The caller never checks; an empty target renders and saves nothing.
        logTag("eng", "cannot create a render target of %dx%d", width, height);
        return rt;
    }
    rt->texture_ = Texture::create(id, Size(static_cast<float>(width), static_cast<float>(height)), std::string());
    rt->texture_->setBottomUp(true);
    rt->texture_->retain();
    return rt;
}

RenderTarget::~RenderTarget() {
    if (texture_) texture_->release();
}

void RenderTarget::render(Node* node) {
    RenderBackend* backend = renderBackend();
    if (!texture_ || !node || !backend) return;
    const Size design = Director::get() ? Director::get()->getWinSize() : Size(768, 1024);
    DrawList list;
    list.reset(static_cast<float>(width_), static_cast<float>(height_),
               designToTarget(design, static_cast<float>(width_), static_cast<float>(height_), true));
    // Drawn where it stands on screen, so the picture matches what the player sees.
    const Affine parent = node->getParent() ? node->getParent()->getNodeToWorldTransform() : Affine::identity();
    node->visit(list, parent, 1.0f);
    backend->drawList(list, texture_->backendId(), true);
}

void RenderTarget::saveToFile(const std::string& fileName) {
    if (!texture_) {
        logTag("eng", "cannot save picture: %s (no render target)", fileName.c_str());
        return;
    }
    internal::queueTargetSave(texture_, fileName);
}

void internal::discardUnsavedPicture(const std::string& path, const std::string& error) {
    // A reader of the file (the host sharing the photo) would take an older picture for the one
    // that failed: no picture is better than the wrong one.
    std::error_code ec;
    const char* older = "";
    if (std::filesystem::exists(path, ec)) {
        if (std::filesystem::remove(path, ec)) {
            older = "; the older picture under that name is removed";
        } else if (std::ofstream(path, std::ios::binary | std::ios::trunc)) {
            older = "; the older picture under that name is emptied";  // a folder we cannot change
        } else {
            older = "; the older picture under that name could not be removed";
        }
    }
    logTag("eng", "cannot save picture %s: %s%s", path.c_str(), error.empty() ? "write failed" : error.c_str(),
           older);
}

Sprite* RenderTarget::getSprite() const {
    if (!texture_) return Sprite::create();
    Sprite* s = Sprite::createWithTexture(texture_);
    s->setFlippedY(true);
    return s;
}

//------------------------------------------------------------------------------------------------
// Director: life and view
//------------------------------------------------------------------------------------------------
Director* Director::get() { return gDirector; }

Director::Director() : impl_(std::make_unique<Impl>()) {
    if (!gDirector) gDirector = this;
}

Director::~Director() {
    end();
    if (gDirector == this) gDirector = nullptr;
}

void Director::setView(View* view) { view_.reset(view); }

void Director::setOverlay(Node* overlay) {
    if (overlay) overlay->retain();
    if (overlay_) overlay_->release();
    overlay_ = overlay;
}

void Director::setTouchFilter(std::function<bool(int, Vec2)> filter) { touchFilter_ = std::move(filter); }

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(768, 1024); }

Vec2 Director::convertToGL(Vec2 viewPoint) const {
    if (view_) return view_->convertToDesign(viewPoint);
    return {viewPoint.x, 1024.0f - viewPoint.y};
}

//------------------------------------------------------------------------------------------------
// Director: scenes
//------------------------------------------------------------------------------------------------
namespace {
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
    scene->onEnter();
    impl_->armRunningSchedules();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logTag("eng", "replaceScene: null scene ignored");
        return;
    }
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
    scene->retain();
    if (next_) {
        // An earlier request in the same frame loses; its scene never entered.
        next_->cleanup();
        next_->release();
    }
    next_ = scene;
}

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
    setOverlay(nullptr);
    touchFilter_ = nullptr;
    im.clearAll();
    drainReleasePool();
    // Nodes destroyed by the drain may have left marks behind.
    im.clearAll();
}

void Director::Impl::clearAll() {
    schedules.clear();
    scheduleCounts.clear();
    schedulesDead = false;
    for (Running& r : actions) delete r.action;
    actions.clear();
    actionCounts.clear();
    actionsDead = false;
    particles.clear();
    for (Save& s : saves) s.texture->release();
    saves.clear();
    input.clear();
    std::lock_guard<std::mutex> lock(mainMutex);
    mainQueue.clear();
}

//------------------------------------------------------------------------------------------------
// Director: input
//------------------------------------------------------------------------------------------------
void Director::queueTouchDown(int id, Vec2 p) { impl_->input.push_back({Impl::Input::Down, id, p}); }
void Director::queueTouchMove(int id, Vec2 p) { impl_->input.push_back({Impl::Input::Move, id, p}); }
void Director::queueTouchUp(int id, Vec2 p) { impl_->input.push_back({Impl::Input::Up, id, p}); }
void Director::queueKeyReleased(int keyCode) { impl_->input.push_back({Impl::Input::Key, keyCode, Vec2()}); }

void Director::runOnMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(impl_->mainMutex);
    impl_->mainQueue.push_back(std::move(fn));
}

//------------------------------------------------------------------------------------------------
// Director: the frame
//------------------------------------------------------------------------------------------------
void Director::runFrame(double dt) {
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
    for (const Impl::Input& e : events) {
        if (touchFilter_ && e.kind != Impl::Input::Key &&
            touchFilter_(e.kind == Impl::Input::Down ? 0 : e.kind == Impl::Input::Move ? 1 : 2, convertToGL(e.view)))
            continue;
        switch (e.kind) {
            case Impl::Input::Down: dispatcher_.dispatchTouchBegan(e.id, e.view, convertToGL(e.view)); break;
            case Impl::Input::Move: dispatcher_.dispatchTouchMoved(e.id, e.view, convertToGL(e.view)); break;
            case Impl::Input::Up: dispatcher_.dispatchTouchEnded(e.id, e.view, convertToGL(e.view)); break;
            case Impl::Input::Key: dispatcher_.dispatchKeyReleased(e.id); break;
        }
    }

    // 2. actions, timers and per-frame callbacks, particles
    totalTime_ += dt;
    ++frames_;
    im.tickActions(dt);
    im.tickSchedules(dt);
    im.tickParticles(dt);

    // 3. scene switch
    if (next_) {
        Scene* old = running_;
        running_ = next_;
        next_ = nullptr;
        if (old) {
            old->onExit();
            old->cleanup();
        }
        traceScene(running_);
        running_->onEnter();
        im.armRunningSchedules();
        if (old) old->release();
        // Pictures only the old screen showed go, with their texture memory; the new screen's
        // were loaded when it was built. One coming back is decoded again.
        if (TextureCache* cache = TextureCache::get()) cache->removeUnusedTextures();
    }
}

void Director::drawFrame() {
    Impl& im = *impl_;
    // 4. draw, then pending saves
    RenderBackend* backend = renderBackend();
    if (backend) {
        const Size frame = view_ ? view_->getFrameSize() : Size(768, 1024);
        const int w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
        backend->beginFrame(w, h);
        im.screenList.reset(frame.width, frame.height, designToTarget(getWinSize(), frame.width, frame.height, false));
        if (running_) running_->visit(im.screenList, Affine::identity(), 1.0f);
        if (overlay_) overlay_->visit(im.screenList, Affine::identity(), 1.0f);
        backend->drawList(im.screenList, 0, false);
        lastQuads_ = im.screenList.quadCount();
        std::vector<Impl::Save> saves;
        saves.swap(im.saves);
        for (Impl::Save& s : saves) {
            const std::string path = writableDir() + "/" + s.fileName;
            std::string error;
            if (backend->saveRenderTarget(s.texture->backendId(), path, &error))
                trace("save " + s.fileName);
            else
                internal::discardUnsavedPicture(path, error);
            s.texture->release();
        }
        // 5. present
        backend->present();
        lastDrawCalls_ = backend->drawCallsThisFrame();
    }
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
void Director::Impl::tickActions(double dt) {
    stepping = true;
    const size_t n = actions.size();
    for (size_t i = 0; i < n; ++i) {
        if (actions[i].dead || !actions[i].target->isRunning()) continue;
        Node* target = actions[i].target;
        Action* action = actions[i].action;
        target->retain();
        if (!actions[i].started) {
            actions[i].started = true;
            action->start(target);
        }
        // Index again after each call: an action may run another one (the vector may grow).
        if (!actions[i].dead) action->advance(dt);
        if (!actions[i].dead && action->isDone()) markActionDead(actions[i]);
        target->release();
    }
    stepping = false;
    sweepActions();
}

void Director::Impl::tickSchedules(double dt) {
    ticking = true;
    const size_t n = schedules.size();
    for (size_t i = 0; i < n; ++i) {
        Schedule* s = schedules[i].get();
        if (s->dead || !s->node->isRunning()) continue;
        if (!s->armed) {
            s->armed = true;
            continue;
        }
        s->elapsed += dt;
        float arg;
        if (s->once) {
            if (s->elapsed + kTimeTolerance < s->delay) continue;
            arg = static_cast<float>(s->elapsed);
            // Dead before the call, so the callback may schedule the same member again.
            markScheduleDead(*s);
        } else if (s->interval <= 0) {
            arg = static_cast<float>(dt);
        } else {
            if (s->elapsed + kTimeTolerance < s->interval) continue;
            arg = static_cast<float>(s->elapsed);
            s->elapsed = std::max(0.0, s->elapsed - s->interval);
        }
        Node* node = s->node;
        node->retain();
        s->fn(arg);
        node->release();
    }
    // Made during this step: the clock starts now if the node already runs.
    for (size_t i = n; i < schedules.size(); ++i)
        if (!schedules[i]->dead && schedules[i]->node->isRunning()) schedules[i]->armed = true;
    ticking = false;
    sweepSchedules();
}

void Director::Impl::tickParticles(double dt) {
    updatingParticles = true;
    const size_t n = particles.size();
    for (size_t i = 0; i < n; ++i) {
        ParticleSystem* ps = particles[i].system;
        if (!ps || !ps->isRunning() || ps->isFinished()) continue;
        ps->retain();
        ps->update(static_cast<float>(dt));
        ps->release();
    }
    updatingParticles = false;
    sweepParticles();
}

//------------------------------------------------------------------------------------------------
// Internal: scheduler
//------------------------------------------------------------------------------------------------
void internal::addSchedule(Node* node, std::function<void(float)> fn, const std::string& key, bool once,
                           double delay, double interval) {
    Director::Impl* im = impl();
    if (!im || !node || !fn) return;
    if (hasSchedule(node, key)) return;
    auto s = std::make_unique<Director::Impl::Schedule>();
    s->node = node;
    s->key = key;
    s->fn = std::move(fn);
    s->once = once;
    s->delay = delay;
    s->interval = interval;
    im->schedules.push_back(std::move(s));
    ++im->scheduleCounts[node];
}

void internal::removeSchedule(const Node* node, const std::string& key) {
    Director::Impl* im = impl();
    if (!im || !im->scheduleCounts.count(node)) return;
    for (auto& s : im->schedules)
        if (!s->dead && s->node == node && s->key == key) im->markScheduleDead(*s);
    if (!im->ticking) im->sweepSchedules();
}

void internal::removeAllSchedules(const Node* node) {
    Director::Impl* im = impl();
    if (!im || !im->scheduleCounts.count(node)) return;
    for (auto& s : im->schedules)
        if (!s->dead && s->node == node) im->markScheduleDead(*s);
    if (!im->ticking) im->sweepSchedules();
}

bool internal::hasSchedule(const Node* node, const std::string& key) {
    Director::Impl* im = impl();
    if (!im || !im->scheduleCounts.count(node)) return false;
    for (const auto& s : im->schedules)
        if (!s->dead && s->node == node && s->key == key) return true;
    return false;
}

//------------------------------------------------------------------------------------------------
// Internal: actions
//------------------------------------------------------------------------------------------------
void internal::addAction(Node* node, Action* action) {
    Director::Impl* im = impl();
    if (!im) {
        logTag("eng", "runAction without a running engine, action dropped");
        delete action;
        return;
    }
    for (const auto& r : im->actions) {
        if (r.action == action && !r.dead) {
            logTag("eng", "runAction: this action already runs, ignored");
            return;
        }
    }
    im->actions.push_back({node, action});
    ++im->actionCounts[node];
}

void internal::removeAction(const Node* node, Action* action) {
    Director::Impl* im = impl();
    if (!im || !im->actionCounts.count(node)) return;
    for (auto& r : im->actions)
        if (!r.dead && r.target == node && r.action == action) im->markActionDead(r);
    if (!im->stepping) im->sweepActions();
}

void internal::removeAllActions(const Node* node) {
    Director::Impl* im = impl();
    if (!im || !im->actionCounts.count(node)) return;
    for (auto& r : im->actions)
        if (!r.dead && r.target == node) im->markActionDead(r);
    if (!im->stepping) im->sweepActions();
}

void internal::removeActionsByTag(const Node* node, int tag) {
    Director::Impl* im = impl();
    if (!im || !im->actionCounts.count(node)) return;
    for (auto& r : im->actions)
        if (!r.dead && r.target == node && r.action->getTag() == tag) im->markActionDead(r);
    if (!im->stepping) im->sweepActions();
}

size_t internal::actionCount(const Node* node) {
    Director::Impl* im = impl();
    if (!im) return 0;
    auto it = im->actionCounts.find(node);
    return it == im->actionCounts.end() ? 0 : static_cast<size_t>(it->second);
}

void internal::forgetNode(Node* node) {
    Director::Impl* im = impl();
    if (!im) return;
    removeAllSchedules(node);
    removeAllActions(node);
    for (auto& p : im->particles)
        if (p.node == node) p.system = nullptr;
    if (!im->updatingParticles) im->sweepParticles();
    gDirector->getEventDispatcher()->removeListenersFor(node);
}

//------------------------------------------------------------------------------------------------
// Internal: particles and saves
//------------------------------------------------------------------------------------------------
void internal::addParticleSystem(ParticleSystem* system) {
    Director::Impl* im = impl();
    if (!im || !system) return;
    for (const auto& p : im->particles)
        if (p.system == system) return;
    im->particles.push_back({system, system});
}

void internal::removeParticleSystem(ParticleSystem* system) {
    Director::Impl* im = impl();
    if (!im || !system) return;
    for (auto& p : im->particles)
        if (p.system == system) p.system = nullptr;
    if (!im->updatingParticles) im->sweepParticles();
}

uint64_t internal::nextParticleSeed() {
    Director::Impl* im = impl();
    return im ? ++im->particleSerial : 0;
}

void internal::queueTargetSave(Texture* texture, const std::string& fileName) {
    Director::Impl* im = impl();
    if (!im || !texture) return;
    // The picture goes into the writable folder and nowhere else.
    if (!isPlainRelativePath(fileName)) {
        logTag("eng", "cannot save picture: bad file name \"%s\"", fileName.c_str());
        return;
    }
    texture->retain();
    im->saves.push_back({texture, fileName});
}

//------------------------------------------------------------------------------------------------
// Application
//------------------------------------------------------------------------------------------------
Application::Application() {
    if (!gApplication) gApplication = this;
}

Application::~Application() {
    if (gApplication == this) gApplication = nullptr;
}

Application* Application::get() { return gApplication; }

}  // namespace eng
