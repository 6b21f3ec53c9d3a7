// demo.cpp — a small screen on the SDL backend: turning cards, a skewed one, a label with the
// frame rate, a fountain of particles; a click sends a card to the pointer, Escape quits.
//
//   eng_demo [--headless] [--software] [--frames N] [--screenshot FILE]
//
// Prints "fps N" once a second, so a run under Xvfb shows whether it keeps 60 frames a second.
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "eng/action.h"
#include "eng/application.h"
#include "eng/director.h"
#include "eng/engine.h"
#include "eng/input.h"
#include "eng/label.h"
#include "eng/math.h"
#include "eng/node.h"
#include "eng/particle_config.h"
#include "eng/particles.h"
#include "eng/sprite.h"
#include "sdl_backend.h"
#include "sdl_png.h"

namespace {

// Builds a small scene and runs it by hand to exercise the SDL backend. main reads the options,
// calls sdlInit, writes the pictures into a temporary resource folder, starts the engine with an
// SDL renderer and muted audio, then loops over pump events, render and wait. DemoLayer owns the
// scene's content and a quit flag that the loop reads after the events are pumped. The loop hands
// its measured rate back to the layer's label, and an optional screenshot is taken before the
// engine stops.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Pictures the demo draws, made at start so it needs no resource folder.
void writePictures(const std::string& dir) {
    eng::sdl::Image card;
    card.width = 64;
    card.height = 96;
    card.rgba.resize(64 * 96 * 4);
    // The copy brings the card's 64 x 96 buffer along, so the size and the pixels are both
    // replaced below to keep them in step.
    eng::sdl::Image dot = card;
    dot.width = dot.height = 32;
    dot.rgba.assign(32 * 32 * 4, 0);
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = card.at(x, y);
            // A 16 x 16 red square near one corner of the card makes its orientation visible while
            // it turns.
            const bool marker = x >= 4 && x < 20 && y >= 4 && y < 20;
            p[0] = marker ? 230 : 40;
            // Integer steps from 60 in the top row to 220 in the last: row 47 gives 60 + 7520 / 95
            // = 139, so the sum stays within a byte.
            p[1] = static_cast<uint8_t>(marker ? 30 : 60 + 160 * y / 95);
            p[2] = marker ? 30 : 220;
            p[3] = 255;
        }
    }
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Distance from the centre, which lies between pixels 15 and 16. A corner is about
            // 1.37 radii away; without the clamp to 1, pow would get a negative base with a
            // fractional exponent and return NaN. Pixel 15, 15 comes out at alpha 238, the corners
            // at 0.
            const double d = std::fmin(1.0, std::hypot(x - 15.5, y - 15.5) / 16.0);
            uint8_t* p = dot.at(x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(std::pow(1.0 - d, 1.5) * 255));
        }
    }
    eng::sdl::savePng(dir + "/card.png", card);
    eng::sdl::savePng(dir + "/dot.png", dot);
    // The error_code overloads report failure without throwing. The link gives the system font a
    // path relative to the resource folder, which is how the label names it.
    std::error_code ec;
    std::filesystem::create_directories(dir + "/fonts", ec);
    std::filesystem::create_symlink(kFont, dir + "/fonts/DejaVuSans.ttf", ec);
}

class DemoLayer : public eng::Layer {
public:
    bool init() override {
        if (!Layer::init()) return false;
        addChild(eng::ColorLayer::create(eng::Color4B{30, 20, 50, 255}));
        for (int i = 0; i < 6; ++i) {
            eng::Sprite* s = eng::Sprite::create("card.png");
            s->setPosition(120.0f + 105.0f * i, 820.0f);
            // Neighbours turn opposite ways at different speeds: card 0 takes 2 seconds for +360
            // degrees, card 1 takes 2.5 for -360, card 5 takes 4.5.
            s->runAction(eng::repeatForever(eng::rotateBy(2.0f + 0.5f * i, i % 2 ? -360.0f : 360.0f)));
            addChild(s);
        }
        eng::Node* squashed = eng::Node::create();
        squashed->setPosition(384, 600);
        // Uneven scale on the parent with rotation on the child gives a combined transform that
        // shears, which a single rotated and scaled sprite would not show.
        squashed->setScale(2.0f, 0.6f);
        addChild(squashed);
        eng::Sprite* skewed = eng::Sprite::create("card.png");
        skewed->runAction(eng::repeatForever(eng::rotateBy(4.0f, 360.0f)));
        squashed->addChild(skewed);

        eng::ParticleConfig c;
        c.maxParticles = 300;
        c.lifespan = 1.5f;
        c.angle = 90;
        c.angleVariance = 25;
        c.speed = 280;
        c.speedVariance = 60;
        c.gravityY = -250;
        c.startSize = 26;
        c.finishSize = 6;
        c.startColor = {1.0f, 0.7f, 0.2f, 1.0f};
        c.finishColor = {0.9f, 0.2f, 0.6f, 0.0f};
        // Source alpha with a destination factor of one adds light: overlapping particles brighten
        // each other, and the dot's alpha shapes each one.
        c.blendSource = eng::kBlendSourceAlpha;
        c.blendDestination = eng::kBlendOne;
        c.textureFileName = "dot.png";
        eng::ParticleSystem* fountain = eng::ParticleSystem::createWithConfig(c, "fountain");
        fountain->setPosition(384, 200);
        addChild(fountain);

        fps_ = eng::Label::create("fps", "fonts/DejaVuSans.ttf", 32);
        fps_->setPosition(384, 980);
        addChild(fps_);
        follower_ = eng::Sprite::create("card.png");
        follower_->setPosition(384, 420);
        follower_->setColor(eng::Color3B{255, 200, 120});
        addChild(follower_);

        eng::TouchListener touch;
        touch.onBegan = [this](eng::Touch* t) {
            // Drops a move still running from an earlier click, so that two moves never pull at
            // the position together.
            follower_->stopAllActions();
            follower_->runAction(eng::easeBackOut(eng::moveTo(0.4f, t->getLocation())));
            return true;
        };
        touch.onMoved = [this](eng::Touch* t) {
            // A drag sets the position directly, so the eased move begun by the press has to end
            // first.
            follower_->stopAllActions();
            follower_->setPosition(t->getLocation());
        };
        eng::Director::get()->getEventDispatcher()->addTouchListener(touch, this);
        setKeyboardEnabled(true);
        return true;
    }

    void onKeyReleased(int code) override {
        // Only raises the flag; the loop in main leaves on its next pass and goes on to the
        // screenshot and shutdown.
        if (code == eng::kKeyBack) quit = true;
    }
    void showRate(double fps) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f fps", fps);
        fps_->setString(text);
    }

    bool quit = false;

private:
    eng::Label* fps_ = nullptr;
    eng::Sprite* follower_ = nullptr;
};

class DemoApp : public eng::Application {
public:
    bool didFinishLaunching() override { return true; }
    void didEnterBackground() override {
        std::printf("background\n");
        eng::Director::get()->stopAnimation();
    }
    void willEnterForeground() override {
        std::printf("foreground\n");
        eng::Director::get()->startAnimation();
    }
};

}  // namespace

int main(int argc, char** argv) {
    eng::SdlOptions options;
    // Negative means no limit, so the loop then ends by quit or by the event pump alone.
    long frames = -1;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value matches only when another argument follows; a trailing
        // --frames falls through to the usage text and exit code 2.
        const std::string a = argv[i];
        if (a == "--headless") {
            options.headless = true;
        } else if (a == "--software") {
            options.renderer = eng::sdl::RendererKind::Software;
        } else if (a == "--frames" && i + 1 < argc) {
            frames = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: eng_demo [--headless] [--software] [--frames N] [--screenshot FILE]\n");
            return 2;
        }
    }
    options.title = "eng demo";
    // Has to come before sdlCreateRenderer, which takes its renderer kind and vsync from the
    // options stored here.
    if (!eng::sdlInit(options)) return 1;

    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/eng_demo_XXXXXX";
    const std::string dir = mkdtemp(pattern) ? pattern : "/tmp";
    // The files have to be on disk before the layer's init asks for them by name.
    writePictures(dir);
    eng::EngineSetup setup;
    setup.resourceDir = dir;
    setup.writableDir = dir + "/writable";
    DemoApp app;
    eng::startEngine(setup, eng::sdlCreateRenderer(), eng::sdlCreateAudio(true));
    eng::View* view = eng::View::createWithName("eng demo");
    if (!view) return 1;
    // The layer's coordinates are laid out for this size, and the screenshot uses it too.
    view->setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::ExactFit);
    eng::Director::get()->setView(view);

    eng::Scene* scene = eng::Scene::create();
    DemoLayer* layer = eng::makeNode<DemoLayer>();
    scene->addChild(layer);
    eng::Director::get()->runWithScene(scene);

    const double interval = eng::Director::get()->getAnimationInterval();
    auto second = std::chrono::steady_clock::now();
    int counted = 0;
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        if (!eng::sdlPumpEvents() || layer->quit) break;
        // Animation advances by the fixed interval, not by measured time. Headless runs skip the
        // wait, so N frames cover the same animation time however fast they are drawn.
        eng::sdlRenderFrame(interval);
        if (!options.headless) eng::sdlWaitForFrame(interval);
        ++counted;
        // Divides by the real time passed rather than by one second: 61 frames in 1.02 seconds
        // report 59.8.
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - second).count();
        if (elapsed >= 1.0) {
            std::printf("fps %.1f\n", counted / elapsed);
            std::fflush(stdout);
            layer->showRate(counted / elapsed);
            counted = 0;
            second = std::chrono::steady_clock::now();
        }
    }
    if (!screenshot.empty() && !eng::Director::get()->saveScreenshot(screenshot, 768, 1024)) return 1;

    // The engine goes first, since its renderer works on the window that sdlShutdown takes down.
    eng::stopEngine();
    eng::sdlShutdown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
