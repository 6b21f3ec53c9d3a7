// screen_states.h — every screen of the game brought into its busiest state, on either backend.
//
// A Rig starts the engine on the null backend (update costs) or on the SDL backend headless
// (draw costs), with a host that offers every method the screens call and answers 1.0 for the
// squeeze, so the per-frame squeeze poll keeps running as it does until a phone answers. The
// table kScreens says, per screen, how a player gets to its busiest moment and what input a
// frame of that moment carries. A burst the moment shows (the level screen's, the spa's spray) is
// held emitting (duration forever), so it stays at its fullest for as long as the benchmark runs;
// the stages' celebrations keep the pace a player can tap at (see enterItemStage).
//
// Notes
//   States are reached through the screens' own input and public members and then checked; a
//   state that cannot be reached says why instead of measuring something else.
//   Shared by the benchmark programs; header only, because every bench/*.cpp is a program.
#pragma once

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Dressup_playarea.h"
#include "GamesLink_Screen.h"
#include "HelloWorld.h"
#include "LanguageSelection.h"
#include "Loading_Screen.h"
#include "Makeup_screen_playarea.h"
#include "SettingsFan.h"
#include "eng/backend.h"
#include "eng/director.h"
#include "eng/draw_list.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/particles.h"
#include "eng/settings.h"
#include "eng/sprite.h"
#include "design_size.h"
#include "globals.h"
#include "host.h"
#include "level_screen.h"
#include "loop/allocator.h"
#include "null_backend.h"
#include "photo_view_playarea.h"
#include "sdl_audio.h"
#include "sdl_backend.h"
#include "sdl_renderer.h"
#include "spa_screen_playarea.h"
#include "spa_steps.h"
#include "test_reset.h"

namespace bench_screens {

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
inline constexpr double kFrame = 1.0 / 60.0;
inline constexpr int kCelebrations = 20;
// Frames drawn before a drawing benchmark measures, and the frames it measures: a fixed count, so
// each state is built once (a state takes seconds of frames to reach).
inline constexpr int kWarmFrames = 10;
inline constexpr int kDrawFrames = 240;

// Waits until everything drawn so far is really drawn.
inline void finishDrawing(SDL_Renderer* r) {
    Uint32 px = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
    benchmark::DoNotOptimize(px);
}

// Every "()V" host method a screen may call; all of them do nothing here.
inline const char* const kHostMethods[] = {
    "callRewardedVideo", "displayVideoAds", "showFullAd", "AppLovin_FullAd", "extiDialog", "moreGames",
    "rateUs",            "shareApp",        "shareFb",    "shareTwitter",    "game1_link", "game2_link",
    "game3_link",        "game4_link",      "showAd",     "hideAd",          "Prealod_fullad",
};

enum class Backend { Null, Sdl };

//------------------------------------------------------------------------------------------------
// Rig
//------------------------------------------------------------------------------------------------
// A render backend that passes everything on and keeps the last window draw list in view (the
// director's own list, valid until its next frame).
class ListWatch : public eng::RenderBackend {
public:
    explicit ListWatch(std::unique_ptr<eng::RenderBackend> inner) : inner_(std::move(inner)) {}
    const eng::DrawList* last = nullptr;

    uint32_t loadTexture(const std::string& p, eng::Size* s) override { return inner_->loadTexture(p, s); }
    void decodePendingTextures(std::vector<uint32_t>* broken) override { inner_->decodePendingTextures(broken); }
    size_t decodeSomePendingTextures(size_t bytes, std::vector<uint32_t>* broken) override {
        return inner_->decodeSomePendingTextures(bytes, broken);
    }
    uint32_t renderText(const std::string& f, float pt, const std::string& t, eng::Color3B c,
                        eng::Size* s) override {
        return inner_->renderText(f, pt, t, c, s);
    }
    uint32_t createRenderTarget(int w, int h) override { return inner_->createRenderTarget(w, h); }
    void destroyTexture(uint32_t t) override { inner_->destroyTexture(t); }
    void beginFrame(int w, int h) override { inner_->beginFrame(w, h); }
    void drawList(const eng::DrawList& list, uint32_t target, bool clear) override {
        if (target == 0) last = &list;
        inner_->drawList(list, target, clear);
    }
    bool saveRenderTarget(uint32_t t, const std::string& p, std::string* e) override {
        return inner_->saveRenderTarget(t, p, e);
    }
    bool saveScreenshot(const std::string& p, int w, int h) override { return inner_->saveScreenshot(p, w, h); }
    void present() override { inner_->present(); }
    int drawCallsThisFrame() const override { return inner_->drawCallsThisFrame(); }

private:
    std::unique_ptr<eng::RenderBackend> inner_;
};

// The engine on one backend with the game's globals fresh, driven frame by frame.
class Rig {
public:
    explicit Rig(Backend backend) : backend_(backend) {
        char pattern[] = "/tmp/moonlit-bench-XXXXXX";
        writable_ = mkdtemp(pattern) ? pattern : "";
        resetGameForTest();
        setMainThreadHere();
        // A phone build sends debug lines to the platform log and traces nothing. With
        // MOONLIT_BENCH_LOG set they go to standard error, to see why a state was not reached.
        if (!std::getenv("MOONLIT_BENCH_LOG")) eng::setLogSink([](const std::string&, const std::string&) {});
        eng::setTraceSink(nullptr);

        registry_ = std::make_shared<HostRegistry>();
        for (const char* name : kHostMethods) registry_->add(AppActivityClassName, name, "()V", {});
        HostRegistry::Method scale;
        scale.onFloat = [] { return 1.0f; };
        registry_->add(AppActivityClassName, "getScaleLevel", "()F", scale);
        setHostLookup(registry_);

        eng::EngineSetup setup;
        setup.resourceDir = MOONLIT_RESOURCE_DIR;
        setup.writableDir = writable_;
        std::unique_ptr<eng::RenderBackend> render;
        std::unique_ptr<eng::AudioBackend> audio;
        if (backend == Backend::Sdl) {
            static const bool started = [] {
                tuneAllocatorForSoftwareDrawing();
                eng::SdlOptions options;
                options.headless = true;
                return eng::sdlInit(options);
            }();
            ok_ = started;
            auto sdl = std::make_unique<eng::sdl::SdlRenderer>(eng::sdl::RendererKind::Auto, false);
            sdl_ = sdl.get();
            auto watch = std::make_unique<ListWatch>(std::move(sdl));
            watch_ = watch.get();
            render = std::move(watch);
            audio = std::make_unique<eng::sdl::SdlAudio>(true);
        } else {
            eng::View::setFactory([](const std::string& name) { return new eng::View(name); });
            render = std::make_unique<eng::NullRenderBackend>();
            audio = std::make_unique<eng::NullAudioBackend>();
        }
        eng::startEngine(setup, std::move(render), std::move(audio));
        eng::View* view = eng::View::createWithName("moonlit_style_show");
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::ExactFit);
        eng::Director::get()->setView(view);
        // The draw rows time a drawn frame; a frame in which nothing changed is not drawn in play.
        eng::Director::get()->setSkipUnchangedFrames(false);
        if (sdl_) ok_ = ok_ && sdl_->ready();
        writeFirstRunDefaults();
        set_language = chack_lock = temp = eng::Settings::get();
    }
    ~Rig() {
        setHostLookup(nullptr);
        eng::stopEngine();
        if (backend_ == Backend::Null) eng::View::setFactory(nullptr);
        eng::setLogSink(nullptr);
        resetGameForTest();
        std::error_code ec;
        if (!writable_.empty()) std::filesystem::remove_all(writable_, ec);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // False when the backend could not start (no renderer).
    bool ok() const { return ok_; }
    Backend backend() const { return backend_; }
    // The SDL renderer, or null on the null backend.
    eng::sdl::SdlRenderer* sdl() const { return sdl_; }
    // The last draw list of the window (SDL backend), or null.
    const eng::DrawList* lastWindowList() const { return watch_ ? watch_->last : nullptr; }

    static eng::Director* director() { return eng::Director::get(); }
    void run(eng::Scene* scene) {
        director()->runWithScene(scene);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director()->runFrame(kFrame);
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s / kFrame))); }

    // Touches at design points, delivered at the next frame as a real click is.
    void down(eng::Vec2 p) { director()->queueTouchDown(0, p); }
    void move(eng::Vec2 p) { director()->queueTouchMove(0, p); }
    void up(eng::Vec2 p) { director()->queueTouchUp(0, p); }
    void tap(eng::Vec2 p) {
        down(p);
        frames(1);
        up(p);
        frames(1);
    }
    // Taps the middle of a node's box on the screen.
    void tapNode(const eng::Node* n) {
        const eng::Rect r = n->getWorldBoundingBox();
        tap({r.midX(), r.midY()});
    }

    // The first layer of the running scene, cast as asked.
    template <class T>
    static T* screen() {
        eng::Scene* s = director()->getRunningScene();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(s->getChildren().front());
    }

    // Every particle system under the running scene.
    static std::vector<eng::ParticleSystem*> particleSystems() {
        std::vector<eng::ParticleSystem*> out;
        std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
            if (auto* p = dynamic_cast<eng::ParticleSystem*>(n)) out.push_back(p);
            for (eng::Node* c : n->getChildren()) walk(c);
        };
        if (eng::Scene* s = director()->getRunningScene()) walk(s);
        return out;
    }
    // Keeps every particle system of the state emitting for good.
    static void holdParticles() {
        for (eng::ParticleSystem* p : particleSystems()) {
            p->setDuration(-1.0f);
            if (!p->isActive()) p->resetSystem();
        }
    }

    // Input a frame of the state carries (set by the state's enter step; may stay empty).
    std::function<void()> perFrame;

private:
    Backend backend_;
    bool ok_ = true;
    std::string writable_;
    std::shared_ptr<HostRegistry> registry_;
    eng::sdl::SdlRenderer* sdl_ = nullptr;
    ListWatch* watch_ = nullptr;
};

//------------------------------------------------------------------------------------------------
// States
//------------------------------------------------------------------------------------------------
// Builds the state; empty on success, otherwise why it could not be reached.
using EnterFn = std::string (*)(Rig&);

struct ScreenState {
    const char* name;
    const char* busiest;  // the moment measured, as the report states it
    EnterFn enter;
    bool stress = false;  // a state play cannot reach, measured for scale
};

// Loading screen: every animation under way (title in, loading sign grown, boy and girl walked
// in); the 10 s hand-over to the main menu is held back.
inline std::string enterLoading(Rig& rig) {
    rig.run(Loading_Screen::createScene());
    auto* s = Rig::screen<Loading_Screen>();
    if (!s) return "no loading screen";
    rig.seconds(6.5);
    s->unschedule(&Loading_Screen::Replace_scene);
    if (s->loading_sign->getScaleX() <= 0.0f) return "loading sign never grew";
    return {};
}

// Main menu: opening zoom over, settings fan open and the language popup on top.
inline std::string enterMainMenu(Rig& rig) {
    rig.run(HelloWorld::createScene());
    auto* s = Rig::screen<HelloWorld>();
    if (!s) return "no main menu";
    rig.seconds(3.5);
    SettingsFan* fan = nullptr;
    for (eng::Node* c : s->getChildren())
        if (auto* f = dynamic_cast<SettingsFan*>(c)) fan = f;
    if (!fan) return "no settings panel";
    fan->panel_clicked(fan->settings_item);
    rig.seconds(1.5);
    rig.tapNode(s->language_button);
    rig.seconds(1.0);
    bool popup = false;
    for (eng::Node* c : s->getChildren()) popup |= dynamic_cast<LanguageSelection*>(c) != nullptr;
    if (!fan->panel_open) return "settings fan did not open";
    if (!popup) return "language popup did not open";
    return {};
}

// Level screen: the spa stage tapped, its burst playing at the finger; the switch to the stage
// is held back.
inline std::string enterLevel(Rig& rig) {
    rig.run(level_screen::createScene());
    auto* s = Rig::screen<level_screen>();
    if (!s) return "no level screen";
    rig.seconds(1.0);
    rig.tapNode(s->stage_picture[level_screen::kSpa]);
    rig.seconds(0.2);
    s->unschedule(&level_screen::spa_replace);
    if (!s->stage_particle) return "no stage burst";
    Rig::holdParticles();
    rig.seconds(1.0);
    return {};
}

// Games link screen: thumbnails swinging, arrow pulsing.
inline std::string enterGamesLink(Rig& rig) {
    rig.run(GamesLink_Screen::createScene());
    if (!Rig::screen<GamesLink_Screen>()) return "no games link screen";
    rig.seconds(2.0);
    return {};
}

// Spa: the shower step with the shower in hand over the face, its spray on and every drop
// showing; each frame the finger moves over a drop (the mask is kept from washing off, so the
// step never ends).
inline std::string enterSpa(Rig& rig) {
    rig.run(spa_screen_playarea::createScene());
    auto* s = Rig::screen<spa_screen_playarea>();
    if (!s) return "no spa stage";
    rig.seconds(1.0);
    // What the finished first step leaves: the mask on, the shower's turn.
    constexpr int kShowerStep = 2;
    eng::Node* mask = s->part(kFaceMask);
    mask->setOpacity(255);
    s->tool_needto_use = kShowerStep;
    const eng::Rect tray = s->part(kTrayShower)->getWorldBoundingBox();
    rig.down({tray.midX(), tray.midY()});
    rig.frames(1);
    if (s->tool_using != kShowerStep) return "shower not picked up";
    const SpaStep& step = kSpaSteps[kShowerStep - 1];
    auto touchFor = [marker = step.markerOnDrag](eng::Vec2 at) {
        return eng::Vec2{at.x - marker.dx, at.y - marker.dy};
    };
    for (int i = 0; i < kWaterDropCount; ++i) {
        mask->setOpacity(255);
        rig.move(touchFor(s->part(kWaterDrop1 + i)->getPosition()));
        rig.frames(1);
    }
    rig.seconds(0.3);
    for (int i = 0; i < kWaterDropCount; ++i)
        if (s->part(kWaterDrop1 + i)->getScaleX() <= 0.0f) return "a water drop is not showing";
    if (!s->part(kShowerSpray)) return "no shower spray";
    Rig::holdParticles();
    const eng::Vec2 over = touchFor(s->part(kWaterDrop1 + 2)->getPosition());
    auto wiggle = std::make_shared<bool>(false);
    rig.perFrame = [&rig, mask, over, wiggle] {
        mask->setOpacity(255);
        *wiggle = !*wiggle;
        rig.move({over.x + (*wiggle ? 1.0f : -1.0f), over.y});
    };
    return {};
}

// Makeup and dress-up: a category open on its second panel page (items 6..10 and their video
// marks), with twenty celebrations on the stage. The celebrations come from twenty taps on items
// 1..5 at the fastest pace the stage's input gate allows, and that pace goes on while the frames
// are measured (each gate period the oldest celebration plays again), so the stage holds twenty
// with the last few of them playing, as when a player keeps tapping.
inline std::string enterItemStage(Rig& rig, ItemStage* s, eng::Sprite* categoryButton, int* open, bool allEmitting) {
    rig.seconds(2.0);  // sliding buttons are in
    rig.tapNode(categoryButton);
    rig.seconds(1.0);
    if (*open != 1) return "category did not open";
    int row = -1;
    for (int i = 0; i < s->categoryCount(); ++i)
        if (s->category(i).open == open) row = i;
    if (row < 0) return "category not in the table";
    const float gate = s->stage().celebrationGate;
    for (int i = 0; i < kCelebrations; ++i) {
        rig.tapNode(s->category(row).items[1 + i % kPageItems]);
        rig.seconds(gate);
    }
    std::vector<eng::ParticleSystem*> cheers = Rig::particleSystems();
    if (cheers.size() != static_cast<size_t>(kCelebrations)) {
        return "expected " + std::to_string(kCelebrations) + " celebrations, found " + std::to_string(cheers.size());
    }
    rig.tapNode(s->next_arrow);
    rig.seconds(0.9);
    if (s->panel_page != 1) return "panel did not turn to its second page";
    if (allEmitting) {
        Rig::holdParticles();
        return {};
    }
    const int period = static_cast<int>(std::lround(gate / kFrame));
    auto frame = std::make_shared<int>(0);
    auto next = std::make_shared<size_t>(0);
    rig.perFrame = [cheers, period, frame, next] {
        if (++*frame % period != 0) return;
        cheers[*next]->resetSystem();
        *next = (*next + 1) % cheers.size();
    };
    return {};
}

inline std::string enterMakeup(Rig& rig, bool allEmitting) {
    rig.run(Makeup_screen_playarea::createScene());
    auto* s = Rig::screen<Makeup_screen_playarea>();
    if (!s) return "no makeup stage";
    return enterItemStage(rig, s, s->lens_button, &s->lens_open, allEmitting);
}

inline std::string enterDressup(Rig& rig, bool allEmitting) {
    rig.run(Dressup_playarea::createScene());
    auto* s = Rig::screen<Dressup_playarea>();
    if (!s) return "no dress-up stage";
    return enterItemStage(rig, s, s->dress_button, &s->dress_open, allEmitting);
}

// Photo: the picture taken, the popup grown to full size over the stage.
inline std::string enterPhoto(Rig& rig) {
    rig.run(photo_view_playarea::createScene());
    auto* s = Rig::screen<photo_view_playarea>();
    if (!s) return "no photo stage";
    rig.seconds(1.0);
    s->complete_popup(0.0f);
    rig.seconds(1.5);
    if (!s->popup_layer || std::fabs(s->popup_layer->getScaleX() - 1.0f) > 1e-3f) return "popup not open";
    return {};
}

inline const ScreenState kScreens[] = {
    {"loading", "all animations running", enterLoading},
    {"main_menu", "settings fan open, language popup open", enterMainMenu},
    {"level", "stage tapped, burst playing", enterLevel},
    {"games_link", "thumbnails swinging", enterGamesLink},
    {"spa", "shower step: spray on, all drops, finger moving", enterSpa},
    {"makeup", "category open on panel page 1, 20 celebrations (one every gate period)",
     [](Rig& r) { return enterMakeup(r, false); }},
    {"dressup", "category open on panel page 1, 20 celebrations (one every gate period)",
     [](Rig& r) { return enterDressup(r, false); }},
    {"photo", "picture taken, popup open", enterPhoto},
    // Beyond play: the input gate lets at most a few celebrations play at once.
    {"makeup_all_emitting", "as makeup, but all 20 celebrations emitting at once (stress)",
     [](Rig& r) { return enterMakeup(r, true); }, true},
    {"dressup_all_emitting", "as dressup, but all 20 celebrations emitting at once (stress)",
     [](Rig& r) { return enterDressup(r, true); }, true},
};

}  // namespace bench_screens
