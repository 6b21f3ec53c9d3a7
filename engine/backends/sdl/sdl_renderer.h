// sdl_renderer.h — eng::RenderBackend on SDL_Renderer.
//
// The renderer makes the native renderer and draws. Its pieces, each its own: every texture and
// where it comes from (sdl_textures, which holds the atlas, atlas.h, and the decode queue,
// sdl_decode_queue), what is read back (sdl_capture), frames in flight (sdl_pacing).
//
// Implements
//   [x] SDL_Renderer with its OpenGL driver where one exists, the software one otherwise (or when
//       asked); headless it draws into the offscreen window or, without any video driver, onto a
//       plain surface
//   [x] pictures (sdl_textures): the file and its header read at load, the pixels decoded all at
//       once (decodePendingTextures), a slice a call for pictures loaded ahead of a screen
//       (decodeSomePendingTextures), or when a picture is first drawn; text through sdl_text
//   [x] small pictures share atlas pages: consecutive commands on one page with one blend mode
//       are one geometry call, their texture coordinates moved onto the page; the quads of a
//       picture that keeps only its drawn part are cut to it
//   [x] every other command is one SDL_RenderGeometryRaw call straight over its run of the list's
//       vertices (texture 0 = solid colour); calls are counted per frame
//   [x] blend modes: alpha (straight), additive, premultiplied; render-target alpha builds up as
//       "over" so a capture keeps the coverage of what was drawn. Pictures are straight alpha, so
//       premultiplied drawing of a picture uses a premultiplied copy of it, drawn once on the GPU
//       from its texture on first use (no bright fringes around soft particle textures)
//   [x] render targets: SDL_TEXTUREACCESS_TARGET textures of the asked size, cleared transparent;
//       they hold rows bottom-up (the engine draws them so) and are saved upright as PNG with alpha,
//       atomically (sdl_png)
//   [x] screenshots of the frame after present(), at full resolution whatever the window's size
//       (sdl_capture redraws the frame's window lists into a target made here)
//   [x] a window frame size that differs from the drawable is stretched onto it
//   [x] frames in flight held to a few on OpenGL and OpenGL ES (sdl_pacing), so a run with nothing
//       pacing it (headless, no vsync) cannot queue frames, and their memory, without end
//   [x] a lost device (SDL_RENDER_DEVICE_RESET: a phone lost its GL context in the background):
//       the native renderer is made anew and every texture again under its id, pictures from
//       their files (on fresh atlas pages), text from its font and string, render targets
//       empty or, once saved, from the file they were saved to; lost render targets alone
//       (SDL_RENDER_TARGETS_RESET) are filled again the same way; either way the director draws
//       the next frame
// Lacks
//   [ ] premultiplied and additive blending on the software renderer fall back to SDL's
//       predefined modes (premultiplied draws as straight alpha; additive leaves target alpha alone)
//   [ ] linear filtering on the software renderer (SDL samples nearest there)
//   [ ] anti-aliased edges (no multisampling: rotated sprites have stepped edges)
//   [ ] a render target drawn but never saved comes back from a lost device empty
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/backend.h"
#include "sdl_capture.h"
#include "sdl_pacing.h"
#include "sdl_png.h"
#include "sdl_textures.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng::sdl {

class TextRenderer;

enum class RendererKind {
    Auto,      // OpenGL where it exists, software otherwise
    OpenGL,    // OpenGL or nothing
    Software,  // SDL's software renderer
};

class SdlRenderer : public RenderBackend {
public:
    explicit SdlRenderer(RendererKind kind = RendererKind::Auto, bool vsync = false);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    uint32_t loadTexture(const std::string& path, Size* pixelSize) override;
    void decodePendingTextures(std::vector<uint32_t>* broken) override;
    size_t decodeSomePendingTextures(size_t bytes, std::vector<uint32_t>* broken) override;
    uint32_t renderText(const std::string& fontPath, float pointSize, const std::string& text,
                        Color3B color, Size* pixelSize) override;
    uint32_t createRenderTarget(int width, int height) override;
    void destroyTexture(uint32_t texture) override;
    void beginFrame(int windowWidth, int windowHeight) override;
    void drawList(const DrawList& list, uint32_t target, bool clearTarget) override;
    bool saveRenderTarget(uint32_t target, const std::string& path, std::string* error) override;
    bool saveScreenshot(const std::string& path, int width, int height) override;
    // What saveScreenshot would save, read back into `image` instead.
    bool readScreenshot(int width, int height, Image* image);
    void present() override;
    void frameSkipped() override;
    int drawCallsThisFrame() const override { return drawCalls_; }

    // Makes the native renderer now (it is made on first use otherwise). False when none can be made.
    bool ready();
    // The native renderer, or null before it exists.
    SDL_Renderer* nativeRenderer() const { return renderer_; }
    // A program drawing over the game calls this after it made a texture on the native renderer
    // itself (Dear ImGui's font): without it, on SDL's OpenGL renderer without shaders, every
    // picture drawn after would be a plain quad (TextureTable::keepTexturingState).
    void textureMadeOutside(SDL_Texture* made) { textures_.keepTexturingState(made); }
    // SDL's name of the driver in use ("opengl", "software"), "" before it exists.
    const std::string& driverName() const { return driver_; }
    // Textures (pictures, text, targets) alive now, pictures not decoded yet among them.
    size_t liveTextures() const { return textures_.count(); }
    // Pictures loaded whose pixels are not decoded yet.
    size_t pendingTextures() const { return textures_.pending(); }
    // Pixel memory of every texture alive now, premultiplied copies included (4 bytes a pixel).
    size_t textureBytes() const { return textures_.bytes(); }
    // The native texture and SDL blend mode (an SDL_BlendMode value) a command with this texture
    // id and blend is drawn with, and where the picture lies on that texture (u0, v0, u1, v1: the
    // list's 0..1 maps onto it), so a benchmark can draw the very same quads straight through SDL.
    // Texture 0 gives a null texture. False for an id this renderer does not know.
    bool nativeTexture(uint32_t texture, BlendMode blend, SDL_Texture** out, int* sdlBlendMode, float uv[4]);
    // One quad of a command with this texture id as it is drawn on `drawn` (from nativeTexture):
    // coordinates moved onto its page, or the quad cut to the picture's kept part. False when
    // nothing of the picture is under it.
    bool quadOnTexture(uint32_t texture, const SDL_Texture* drawn, const DrawVertex in[4], DrawVertex out[4]) const;
    // True when present() paces with GL fences, false when with glFinish or not at all.
    bool pacedByFences() const { return pacer_.byFences(); }
    // Atlas pages alive now.
    size_t atlasPages() const { return textures_.atlasPages(); }
    // Waits until the GL driver has drawn every frame presented so far (nothing to wait for on
    // the software renderer).
    void finishFrames() { pacer_.finish(); }
    // Writes the window's draw lists of the last frame as text, for a raw SDL program to draw the
    // same triangles from the same picture files (FrameCapture::saveQuads; SOURCE is the
    // picture's file or "text", "target", "none"). False when it cannot write.
    bool saveFrameQuads(const std::string& path) const;
    // The same text, in memory.
    std::string frameQuads() const;
    // Reads a render target's pixels back as RGBA rows in memory order (row 0 first).
    bool readRenderTarget(uint32_t target, Image* image);
    // Reads what the window holds now (before present) at its drawable size.
    bool readWindow(Image* image);

    // The device was lost (SDL_RENDER_DEVICE_RESET): the native renderer and every texture are
    // made again under the same ids. False (logged) when no renderer can be made any more.
    bool remakeLostDevice();
    // The render targets lost what they held (SDL_RENDER_TARGETS_RESET): each is filled again
    // from the file it was saved to, or left empty.
    void refillLostTargets();

private:
    using Entry = TextureTable::Entry;

    // A copy of a picture with its colour multiplied by its alpha, drawn on the GPU from the
    // picture's own texture; null when it cannot be made.
    SDL_Texture* makePremultipliedCopy(const Entry& entry);
    // Draws the atlas commands gathered so far as one call.
    void flushRun();
    bool createNative();
    void dropNative();
    // True when drawing this picture in this blend mode first needs its premultiplied copy made.
    bool wantsPremultipliedCopy(const Entry& entry, BlendMode blend) const;
    // The texture to draw an entry with in a blend mode.
    SDL_Texture* textureFor(Entry& entry, BlendMode blend);
    // Draws a list's commands into whatever target is current.
    void drawCommands(const DrawList& list);
    // Makes the texture of a line of text; null when it cannot (logged).
    SDL_Texture* makeText(const std::string& fontPath, float pointSize, const std::string& text, Color3B color,
                          Size* pixelSize);
    // Clears a render target and puts back the picture it was last saved as, if any.
    void refillTarget(uint32_t target);
    // What each texture id is drawn from, for the frame's quads.
    FrameCapture::SourceOf sourceOf() const;
    // Runs `take` with a target of width x height to draw a screenshot into (false when none can
    // be made, logged with `what`), keeping the frame's call count.
    bool withShot(int width, int height, const std::string& what, const std::function<bool(SDL_Texture*)>& take);

    // What the textures made here came from, so a lost device can have them made again.
    struct TextSource {
        std::string fontPath;
        float pointSize = 0;
        std::string text;
        Color3B color;
    };
    std::unordered_map<uint32_t, TextSource> texts_;
    std::unordered_map<uint32_t, std::string> savedTargets_;  // the file each target was last saved to

    RendererKind kind_;
    bool vsync_;
    SDL_Renderer* renderer_ = nullptr;
    bool failed_ = false;
    bool customBlend_ = false;
    std::string driver_;
    std::unique_ptr<TextRenderer> text_;
    TextureTable textures_;
    // Atlas commands waiting to be drawn as one call: vertices with page coordinates, indices
    // counted from the run's first vertex.
    std::vector<DrawVertex> runVertices_;
    std::vector<int> runIndices_;
    SDL_Texture* runTexture_ = nullptr;
    int runBlend_ = 0;
    int drawCalls_ = 0;
    bool warnedUnknown_ = false;
    bool skipping_ = false;  // since the first frame not drawn after one presented
    FrameCapture capture_;
    FramePacer pacer_;
};

}  // namespace eng::sdl
