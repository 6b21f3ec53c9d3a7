// spa_steps.h — the spa stage's eleven steps as data.
//
// One row per step: which tray item is picked, which held copy follows the finger with which
// marker and spray, where they go when the tool is put down or finished, what kind of drag the
// tool does, and the put-down and finish effects in the order they happen (the order of sounds,
// bursts and gates is what the player hears and what the traces record).
#pragma once

#include <array>

#include "spa_screen_playarea.h"

// What one drag movement of the tool does to the face.
enum class SpaGesture {
    Fill,    // raise a mask's opacity (appliers)
    Wash,    // lower the face mask, show the drops, wash off the dirt (shower)
    Fade,    // fade the dark circles, left first (dark-circle remover)
    Pluck,   // pull the eyebrow hairs with a burst each (tweezers)
    Shrink,  // shrink the first pimple or mark under the marker (removers)
    Rinse,   // five passes over the second mask (second shower)
    Place,   // drop the cucumber on its eye (cucumbers)
    Steam,   // start the steamer's timer (steamer)
};

// One effect of putting a tool down or finishing its step.
enum class SpaFx {
    End,           // end of the list
    StopSounds,    // stop all sound effects
    Play,          // play `text` once
    Log,           // debug line `text`
    Burst,         // complition_particle()
    Gate,          // touch gate for touch_gate_delay
    Slide,         // tray slide to the next page
    TrayHome,      // the tray item to its return position (put-down or finish row)
    Stow,          // the held copy, its marker and its spray to their stow points
    RemoverCheck,  // dark-circle remover: back to the tray numbers, put away if it meets its marker
    Release,       // tool_using = kNoTool
    Advance,       // tool_needto_use = step + 1
    ShowTarget,    // show the face part the step works on (the eye cucumbers)
    Later,         // schedule `member` once after `delay`
};

struct SpaEffect {
    SpaFx fx = SpaFx::End;
    const char* text = nullptr;
    void (spa_screen_playarea::*member)(float) = nullptr;
    float delay = 0.0f;
};

// An offset from the held copy (or from the touch point), when `on`.
struct SpaOffset {
    bool on = false;
    float dx = 0.0f;
    float dy = 0.0f;
};

// A design point, when `on`.
struct SpaStow {
    bool on = false;
    DesignPoint at;
};

struct SpaStep {
    SpaPart tray;      // tray item picked
    SpaPart held;      // held copy that follows the finger
    SpaPart marker;    // tested against the face instead of the held copy (kSpaNone: the held copy)
    SpaPart spray;     // particles that go with the held copy (kSpaNone: none)
    SpaOffset markerAtPick, sprayAtPick;  // from the held copy, when picked
    SpaOffset markerOnDrag, sprayOnDrag;  // from the touch point, on every movement
    SpaGesture gesture;
    SpaPart target;    // face part worked on, or the first of a group
    int targetCount;
    const char* loopSound;  // looping sound of the tool
    const char* hitLog;     // line written when the marker works the target
    SpaStow heldStow, markerStow, markerPutDown, sprayStow;
    std::array<SpaEffect, 5> putDown;
    std::array<SpaEffect, 12> finish;
};

inline constexpr int kSpaStepCount = 11;
// kSpaSteps[k - 1] is step k.
extern const SpaStep kSpaSteps[kSpaStepCount];
