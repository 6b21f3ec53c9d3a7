// sdl_renderer.h — eng::RenderBackend on SDL_Renderer.
//
// Implements
//   [x] SDL_Renderer with its OpenGL driver where one exists, the software one otherwise (or when
//       asked); headless it draws into the offscreen window or, without any video driver, onto a
//       plain surface
//   [x] pictures decoded with SDL2_image into textures (linear filtering); text through sdl_text
//   [x] every command of a draw list is one SDL_RenderGeometryRaw call straight over the list's
//       vertex array (texture 0 = solid colour); calls are counted per frame
//   [x] blend modes: alpha (straight), additive, premultiplied; render-target alpha builds up as
//       "over" so a capture keeps the coverage of what was drawn
//   [x] render targets: SDL_TEXTUREACCESS_TARGET textures of the asked size, cleared transparent;
//       they hold rows bottom-up (the engine draws them so) and are saved upright as PNG with alpha,
//       atomically (sdl_png)
//   [x] screenshots: the window read back, made opaque, scaled to the asked size, saved as PNG
//   [x] a window frame size that differs from the drawable is stretched onto it
// Lacks
//   [ ] premultiplied and additive blending on the software renderer fall back to SDL's
//       predefined modes (premultiplied draws as straight alpha; additive leaves target alpha alone)
//   [ ] linear filtering on the software renderer (SDL samples nearest there)
//   [ ] recovery from a lost device (not a thing on OpenGL or software)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "eng/backend.h"
#include "sdl_png.h"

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
    uint32_t renderText(const std::string& fontPath, float pointSize, const std::string& text,
                        Color3B color, Size* pixelSize) override;
    uint32_t createRenderTarget(int width, int height) override;
    void destroyTexture(uint32_t texture) override;
    void beginFrame(int windowWidth, int windowHeight) override;
    void drawList(const DrawList& list, uint32_t target, bool clearTarget) override;
    bool saveRenderTarget(uint32_t target, const std::string& path) override;
    bool saveScreenshot(const std::string& path, int width, int height) override;
    void present() override;
    int drawCallsThisFrame() const override { return drawCalls_; }

    // Makes the native renderer now (it is made on first use otherwise). False when none can be made.
    bool ready();
    // The native renderer, or null before it exists.
    SDL_Renderer* nativeRenderer() const { return renderer_; }
    // SDL's name of the driver in use ("opengl", "software"), "" before it exists.
    const std::string& driverName() const { return driver_; }
    // Textures (pictures, text, targets) alive now.
    size_t liveTextures() const { return textures_.size(); }
    // Reads a render target's pixels back as RGBA rows in memory order (row 0 first).
    bool readRenderTarget(uint32_t target, Image* image);

private:
    struct Entry {
        SDL_Texture* texture;
        int width, height;
        bool target;
    };
    bool createNative();
    void dropNative();
    uint32_t addTexture(SDL_Texture* texture, int width, int height, bool target);
    // Reads the current target (window when null) into RGBA rows.
    bool readPixels(SDL_Texture* target, int width, int height, Image* image);

    RendererKind kind_;
    bool vsync_;
    SDL_Renderer* renderer_ = nullptr;
    bool failed_ = false;
    bool customBlend_ = false;
    std::string driver_;
    std::unique_ptr<TextRenderer> text_;
    std::unordered_map<uint32_t, Entry> textures_;
    uint32_t nextId_ = 1;
    int drawCalls_ = 0;
    bool warnedUnknown_ = false;
};

}  // namespace eng::sdl
