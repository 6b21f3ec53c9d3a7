// sdl_pacing.cpp — frames in flight on SDL's GL context (see sdl_pacing.h).
#include "sdl_pacing.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstring>

namespace eng::sdl {

namespace {

// Longest wait for one frame; a driver that never signals cannot hang the game.
constexpr GLuint64 kFrameWaitLimitNs = 1000000000ull;

template <class Fn>
Fn glEntry(const char* name) {
    return reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
}

}  // namespace

struct FramePacer::Gl {
    void(APIENTRY* finish)() = nullptr;
    // Fence entry points, set only where the context has fences (OpenGL 3.2, OpenGL ES 3.0 or
    // GL_ARB_sync): a loader hands out stubs for names the context does not have.
    PFNGLFENCESYNCPROC fenceSync = nullptr;
    PFNGLCLIENTWAITSYNCPROC clientWaitSync = nullptr;
    PFNGLDELETESYNCPROC deleteSync = nullptr;
    // The fence put after the last counted frame, and frames presented since.
    GLsync fence = nullptr;
    int sinceFence = 0;
};

bool glHasFences(const char* version, bool arbSync) {
    if (!version) return false;
    const char* es = std::strstr(version, "OpenGL ES ");
    const char* number = es ? es + std::strlen("OpenGL ES ") : version;
    int major = 0, minor = 0;
    if (std::sscanf(number, "%d.%d", &major, &minor) != 2) return !es && arbSync;
    if (es) return major >= 3;
    return major > 3 || (major == 3 && minor >= 2) || arbSync;
}

FramePacer::FramePacer() = default;

FramePacer::~FramePacer() { stop(); }

void FramePacer::start() {
    gl_ = std::make_unique<Gl>();
    gl_->finish = glEntry<void(APIENTRY*)()>("glFinish");
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = glEntry<GetString>("glGetString");
    const char* version = getString ? reinterpret_cast<const char*>(getString(GL_VERSION)) : nullptr;
    if (!glHasFences(version, SDL_GL_ExtensionSupported("GL_ARB_sync") == SDL_TRUE)) return;
    gl_->fenceSync = glEntry<PFNGLFENCESYNCPROC>("glFenceSync");
    gl_->clientWaitSync = glEntry<PFNGLCLIENTWAITSYNCPROC>("glClientWaitSync");
    gl_->deleteSync = glEntry<PFNGLDELETESYNCPROC>("glDeleteSync");
    if (!gl_->fenceSync || !gl_->clientWaitSync || !gl_->deleteSync) {
        gl_->fenceSync = nullptr;
        gl_->clientWaitSync = nullptr;
        gl_->deleteSync = nullptr;
    }
}

void FramePacer::stop() {
    if (gl_ && gl_->fence && gl_->deleteSync) gl_->deleteSync(gl_->fence);
    gl_.reset();
}

void FramePacer::presented() {
    // Every kFramesPerFence frames the frames before get a fence and the previous fence is
    // waited for. A fence or wait every frame is not free: on Mesa's software rasteriser it costs
    // about a full sync, and the scripted run took 1.7 times as long.
#if defined(__EMSCRIPTEN__)
    // A browser paces its frames itself (its animation frames), and a glFinish there waits for
    // the browser's GPU process to draw everything sent, which a page's frame need not.
    return;
#endif
    if (!gl_ || ++gl_->sinceFence < kFramesPerFence) return;
    gl_->sinceFence = 0;
    if (!gl_->fenceSync) {
        if (gl_->finish) gl_->finish();
        return;
    }
    if (gl_->fence) {
        gl_->clientWaitSync(gl_->fence, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitLimitNs);
        gl_->deleteSync(gl_->fence);
    }
    gl_->fence = gl_->fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void FramePacer::finish() {
    if (gl_ && gl_->finish) gl_->finish();
}

bool FramePacer::byFences() const { return gl_ && gl_->fenceSync; }

}  // namespace eng::sdl
