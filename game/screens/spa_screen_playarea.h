// spa_screen_playarea.h — the spa stage: eleven tools, one after another, clean the face.
//
// The tools wait in a sliding tray at the bottom. The player picks the tool of the current step
// from the tray, drags its held copy over the face until the step's job is done, and the tray
// slides on to the next tools. An invisible marker at a fixed offset from each held tool is what
// is tested against the face. Progress lives in the face sprites themselves (opacities and
// scales) and is never reset while the stage is shown.
#pragma once

#include "screen.h"
#include "spa_layout.h"

struct SpaStep;

class spa_screen_playarea : public Screen {
public:
    static spa_screen_playarea* create() { return createScreen<spa_screen_playarea>(); }
    static eng::Scene* createScene() { return createSceneWith<spa_screen_playarea>(); }
    bool init() override;
    // The pictures the build puts up (particle systems: the pictures they draw with).
    static void pictures(PictureList& list);
    const ScreenTraits& traits() const override;

    // tool_using when no tool is in hand (0 before the first pick means the same).
    static constexpr int kNoTool = 500;

    // --- state --------------------------------------------------------------------------------
    int tool_needto_use = 1;   // current step 1..11; 12 once the spa is finished
    int tool_using = 0;        // step of the tool in hand; 0 and kNoTool mean none
    int loop_sound_state = 1;  // 1: the tool's looping sound may start; 2: it has started
    float touch_gate_delay = 1.0f;  // seconds input stays off after a finished step

    // --- nodes --------------------------------------------------------------------------------
    // Every node of the face, the held tools and the tray, by part id (particles may be null).
    eng::Node* parts[kSpaPartCount] = {};
    eng::ColorLayer* tool_tray = nullptr;
    // The last completion burst and the last eyebrow burst created (null before the first). Both
    // are held by the stage, so they stay valid after a finished burst has left the layer.
    eng::ParticleSystem* completion_burst = nullptr;
    eng::ParticleSystem* eyebrow_burst = nullptr;

    eng::Node* part(SpaPart p) const { return p == kSpaNone ? nullptr : parts[p]; }
    eng::Node* part(int p) const { return part(static_cast<SpaPart>(p)); }

    // Builds the tool tray and its items (called once from the build step).
    void TOOL_PANEL(float dt);

    // --- scheduled members and effects ---------------------------------------------------------
    // "Particle_sound.mp3" and a star burst in the middle of the screen.
    void complition_particle();
    // The water drops shrink away over 1.0 s.
    void water_drop_finish(float dt);
    // After the left cucumber: the right cucumber's turn, its plate starts to pulse.
    void cucumber_method(float dt);
    // After the right cucumber: the cucumbers go, the tray slides on to the steamer.
    void cucumber_method2(float dt);
    // Ends the steamer step, and with it the spa.
    void tool_7_complitions(float dt);

    // --- input --------------------------------------------------------------------------------
    // Picks the current step's tool when the touch lands on its tray item; claims every touch.
    bool onTouchBegan(eng::Touch* touch) override;
    // Drags the tool in hand over the face.
    void onTouchMoved(eng::Touch* touch) override;
    // Puts the current step's tool down and writes the progress lines.
    void onTouchEnded(eng::Touch* touch) override;
    // Back to the level screen.
    void onBackKey() override;

    // Box overlap as the tools use it: touching edges count, an empty box inside the other counts.
    static bool overlaps(const eng::Node* a, const eng::Node* b);

protected:
    ~spa_screen_playarea() override;

private:
    void addElements();
    // Adds a one-shot burst at z-order 0 that leaves the layer once it has played out, and keeps
    // it as the last one of its kind.
    void addBurst(eng::ParticleSystem* burst, eng::ParticleSystem*& last);
    eng::Vec2 designPoint(DesignPoint p) const { return placeDesignPoint(*this, p); }
    eng::Vec2 trayItemPoint(const SpaTrayItem& item, double y) const;
    void place(SpaPart p, eng::Vec2 at) const;

    // Runs a step's put-down or finish effects in order.
    void runEffects(int step, bool finishing);
    void finishStep(int step);
    void slideTray();
    void startLoopSound(const SpaStep& step, bool stopFirst);

    // One move event of each kind of tool (the held copy and its companions are already placed).
    void dragFill(const SpaStep& step, int k);
    void dragWash(const SpaStep& step);
    void dragFade(const SpaStep& step);
    void dragPluck(const SpaStep& step);
    void dragShrink(const SpaStep& step, int k);
    void dragRinse(const SpaStep& step);
    void dragPlace(const SpaStep& step, int k);
    void dragSteam(const SpaStep& step);
};
