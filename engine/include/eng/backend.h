// backend.h — the replaceable parts behind the engine API.
//
// A render backend turns pictures and text into textures and draws draw lists; an audio backend
// plays music and effects. The engine core never sees a platform type: backends implement these
// interfaces (engine/backends/sdl, engine/backends/null) and are handed to startEngine().
// Window, event pump and main loop belong to the program that owns the platform (desktop/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "eng/draw_list.h"
#include "eng/math.h"

namespace eng {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // Loads a picture file (full path). Returns a texture id, 0 when it cannot be read; sets
    // *pixelSize on success. A backend may read only the file's header here and decode the
    // pixels later: in decodePendingTextures(), or when the texture is first drawn.
    virtual uint32_t loadTexture(const std::string& path, Size* pixelSize) = 0;
    // Decodes every picture loaded but not decoded yet. Appends to *broken the ids of pictures
    // whose pixels turned out unreadable, here or at an earlier draw (they draw nothing).
    virtual void decodePendingTextures(std::vector<uint32_t>* broken) { (void)broken; }
    // The same for pictures loaded ahead of the screen that will show them: decodes pending
    // pictures in the order they were loaded, the first one whatever its size, then on while
    // fewer than `bytes` bytes of pixels (4 a pixel) are decoded, so they take a few frames
    // instead of one. Returns how many are still pending.
    virtual size_t decodeSomePendingTextures(size_t bytes, std::vector<uint32_t>* broken) {
        (void)bytes;
        decodePendingTextures(broken);
        return 0;
    }
    // Renders one line of text with a TTF file (full path). 0 when the font cannot be used.
    virtual uint32_t renderText(const std::string& fontPath, float pointSize, const std::string& text,
                                Color3B color, Size* pixelSize) = 0;
    // An off-screen target of the given pixel size, usable as a texture.
    virtual uint32_t createRenderTarget(int width, int height) = 0;
    virtual void destroyTexture(uint32_t texture) = 0;

    // Starts the window frame (clears it); the window's pixel size is given.
    virtual void beginFrame(int windowWidth, int windowHeight) = 0;
    // Draws a list into the window (target 0) or into a render target (cleared first when asked).
    virtual void drawList(const DrawList& list, uint32_t target, bool clearTarget) = 0;
    // Writes a render target as a PNG with alpha, rows flipped from bottom-up to upright, to a
    // temporary file that is then renamed over `path`. False, with the reason in *error and
    // nothing logged, when it could not be written; `path` is then left as it was.
    virtual bool saveRenderTarget(uint32_t target, const std::string& path, std::string* error) = 0;
    // Writes the window's current frame, scaled to width x height, as PNG.
    virtual bool saveScreenshot(const std::string& path, int width, int height) = 0;
    // Shows the frame.
    virtual void present() = 0;
    // A frame went by without being drawn (nothing drawn changed): the screen keeps the last one.
    virtual void frameSkipped() {}

    // Geometry calls made since the last beginFrame.
    virtual int drawCallsThisFrame() const = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Full paths. Music loops when asked; effects return an id (0 when not played).
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void resumeMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual uint32_t playEffect(const std::string& path, bool loop) = 0;
    virtual void stopEffect(uint32_t id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float v) = 0;
    // The running screen changed (the director calls it once the old screen is gone): effects
    // kept decoded for screens before the one just left may go.
    virtual void screenChanged() {}
    // Holds (true) or goes on with (false) everything playing, where it is: the app went to the
    // background or came back.
    virtual void setPaused(bool paused) { (void)paused; }
    // Memory is short: effects kept decoded that are not playing go (they decode again when
    // played).
    virtual void releaseIdleEffects() {}
};

}  // namespace eng
