// sdl_pacing.h — how many presented frames the GL driver may still be drawing.
//
// Without a display to pace it (headless, no vsync) the GL driver takes frames as fast as they
// come and keeps every unfinished one, with its memory. The renderer tells the pacer of each
// present; the pacer holds the frames in flight to a few.
//
// Implements
//   [x] OpenGL and OpenGL ES, on the context SDL's renderer made: every kFramesPerFence
//       presents a GL fence is put and the one before waited for (at most a second), so at most
//       kMostFramesInFlight frames are queued, and a driver that keeps up never waits
//   [x] a glFinish every kFramesPerFence presents where the context has no fences (OpenGL
//       before 3.2 without GL_ARB_sync, OpenGL ES 2.0)
//   [x] waiting until every frame presented so far is drawn (finish)
// Lacks
//   [ ] pacing by the display: vsync is SDL's, and the program waits for the next frame itself
//   [ ] pacing on the software renderer (it draws each frame at once)
#pragma once

#include <memory>

namespace eng::sdl {

// True when a context with this GL_VERSION string has fences: OpenGL 3.2 or later, OpenGL ES
// 3.0 or later, or OpenGL with GL_ARB_sync (arbSync). OpenGL ES 2.0 has none.
bool glHasFences(const char* version, bool arbSync);

class FramePacer {
public:
    // Presents between two fences: a driver that keeps up has long finished the frames before
    // the last fence when the next one is put, so waiting for it costs nothing; one that falls
    // behind (Mesa's software rasteriser, headless, no vsync) is held to twice this many frames,
    // and their memory. Fewer frames take memory at the cost of frames: at 6 the scripted run
    // peaked at 158-169 MB against 177-187 at 8 (seven runs each, in turns, on a loaded hour), but
    // the loading screen's headless frame went from 0.87-0.94 to 1.04-1.36 times a plain SDL
    // program's.
    static constexpr int kFramesPerFence = 8;
    static constexpr int kMostFramesInFlight = 2 * kFramesPerFence;

    FramePacer();
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // Starts pacing on the GL context that is current (SDL's renderer's, once it is made).
    void start();
    // Lets go of the fence and the context's entry points (before the context goes).
    void stop();
    // Called after each present: every kFramesPerFence-th waits for the frames before.
    void presented();
    // Waits until the driver has drawn every frame presented so far.
    void finish();
    // True when pacing with fences, false when with glFinish or not at all.
    bool byFences() const;

private:
    struct Gl;
    std::unique_ptr<Gl> gl_;
};

}  // namespace eng::sdl
