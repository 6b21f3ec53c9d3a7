// sdl_renderer.h — eng::RenderBackend on SDL_Renderer.
//
// Implements
//   [x] SDL_Renderer with its OpenGL driver where one exists, the software one otherwise (or when
//       asked); headless it draws into the offscreen window or, without any video driver, onto a
//       plain surface
//   [x] pictures: loadTexture() reads the file and its header only; the pixels are decoded by the
//       decode queue, all at once (decodePendingTextures), a slice a call for pictures loaded
//       ahead of a screen (decodeSomePendingTextures), or when a picture is first drawn; linear
//       filtering. A picture whose pixels turn out unreadable draws nothing and is reported
//       once. Text through sdl_text
//   [x] a picture of one colour too big for a page is kept as a texture of one texel
//   [x] of a picture too big for a page only the part that is not fully transparent is kept
//       (with two transparent texels around it), when that saves an eighth or more; its quads
//       are cut to that part, so it draws as the whole did, and less is filled
//   [x] small pictures share atlas pages: where each goes is the atlas's (atlas.h, no SDL in
//       it); here a page's texture is made when the atlas first wants it, and each picture is
//       copied into its slot with its edge pixels repeated around it. Consecutive commands on one
//       page with one blend mode are one geometry call, their texture coordinates moved onto the
//       page. Before each batch is decoded, the pictures of the pages the atlas's compaction plan
//       names are read from their files again, so the batch puts them on fresh pages
//       (compactAtlas)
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
// Lacks
//   [ ] premultiplied and additive blending on the software renderer fall back to SDL's
//       predefined modes (premultiplied draws as straight alpha; additive leaves target alpha alone)
//   [ ] linear filtering on the software renderer (SDL samples nearest there)
//   [ ] anti-aliased edges (no multisampling: rotated sprites have stepped edges)
//   [ ] recovery from a lost device (not a thing on OpenGL or software)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "atlas.h"
#include "eng/backend.h"
#include "sdl_capture.h"
#include "sdl_decode_queue.h"
#include "sdl_pacing.h"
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
    void present() override;
    int drawCallsThisFrame() const override { return drawCalls_; }

    // Makes the native renderer now (it is made on first use otherwise). False when none can be made.
    bool ready();
    // The native renderer, or null before it exists.
    SDL_Renderer* nativeRenderer() const { return renderer_; }
    // SDL's name of the driver in use ("opengl", "software"), "" before it exists.
    const std::string& driverName() const { return driver_; }
    // Textures (pictures, text, targets) alive now, pictures not decoded yet among them.
    size_t liveTextures() const { return textures_.size(); }
    // Pictures loaded whose pixels are not decoded yet.
    size_t pendingTextures() const { return queue_.size(); }
    // Pixel memory of every texture alive now, premultiplied copies included (4 bytes a pixel).
    size_t textureBytes() const;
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
    size_t atlasPages() const { return atlas_.madePages(); }
    // Waits until the GL driver has drawn every frame presented so far (nothing to wait for on
    // the software renderer).
    void finishFrames() { pacer_.finish(); }
    // Writes the window's draw lists of the last frame as text, for a raw SDL program to draw the
    // same triangles from the same picture files (FrameCapture::saveQuads; SOURCE is the
    // picture's file or "text", "target", "none"). False when it cannot write.
    bool saveFrameQuads(const std::string& path) const;
    // Reads a render target's pixels back as RGBA rows in memory order (row 0 first).
    bool readRenderTarget(uint32_t target, Image* image);
    // Reads what the window holds now (before present) at its drawable size.
    bool readWindow(Image* image);

private:
    struct Entry {
        SDL_Texture* texture = nullptr;        // the page's texture for a picture on a page
        int width = 0, height = 0;
        bool target = false;
        std::string path;                     // picture file, "" for text and targets
        bool pending = false;                 // size known from the header, pixels not decoded yet
        bool broken = false;                  // its pixels could not be decoded: drawn as nothing
        SDL_Texture* premultiplied = nullptr;  // made on first premultiplied draw
        bool premultipliedFailed = false;
        int page = -1;                        // atlas page, -1 for a texture of its own
        bool oneTexel = false;                // a picture of one colour, kept as one texel
        int x = 0, y = 0;                     // the picture's top-left pixel on its page
        float uv[4] = {0, 0, 1, 1};           // u0, v0, u1, v1 of the picture on its texture
        // A texture of its own may keep only the picture's drawn part (keepDrawnPart): its place
        // in the picture, and the picture's u0, v0, u1, v1 over it (beyond 0..1).
        bool cropped = false;
        int cropX = 0, cropY = 0, cropW = 0, cropH = 0;
        float cropUv[4] = {0, 0, 1, 1};
        // Texels of its texture of its own (or its premultiplied copy): one for one colour.
        int texelsWide() const { return oneTexel ? 1 : cropped ? cropW : width; }
        int texelsHigh() const { return oneTexel ? 1 : cropped ? cropH : height; }
    };
    // Appends the pictures found broken since the last call to *broken (when given).
    void handOverBroken(std::vector<uint32_t>* broken);
    // Makes the texture of a picture the decode queue decoded (or notes it broken).
    void makeDecoded(const PendingPicture& picture, const PngDecode& job);
    // The place a picture's slot takes on its page, gutter included.
    static Atlas::Rect slotRect(const Entry& entry, const Atlas::Slot& slot);
    // Makes the texture of a decoded picture: in its slot on an atlas page, or one of its own.
    // False when neither can be made (the entry is then broken).
    bool makePictureTexture(Entry& entry, const Atlas::Slot& slot, const PngDecode& decoded);
    // Copies a decoded picture into its slot; false when its page could not be made.
    bool putOnPage(Entry& entry, const Atlas::Slot& slot, const PngDecode& decoded);
    // Keeps only the drawn part of a picture with a texture of its own, when that saves enough.
    static void keepDrawnPart(Entry& entry, const PngDecode::Part& part);
    // How a command's texture coordinates over a picture map onto `drawn` (its page, or the
    // drawn part it keeps): u0, v0, u1, v1, or null when they stay as they are.
    static const float* uvOnTexture(const Entry& entry, const SDL_Texture* drawn);
    static bool quadOnTexture(const Entry& entry, const SDL_Texture* drawn, const DrawVertex in[4], DrawVertex out[4]);
    // Makes an atlas page that wants making, as tall as its pictures need; the bytes it took.
    size_t makePage(int page);
    // Pictures of pages less than half full are decoded again onto fresh pages, once the atlas
    // says enough memory would come back.
    void compactAtlas();
    // Makes the pictures on these pages pending again (read from their files), so the next
    // batch decodes them onto fresh pages; a page goes with its last picture.
    void decodeAgain(const std::vector<int>& pages);
    // Lets go of the framebuffer a texture drawn into is still attached to (OpenGL only).
    void releaseFramebuffer(SDL_Texture* drawnInto);
    // Gives a picture's place (gutter included) back to its page; the page goes with its last.
    void releaseSlot(int page, const Atlas::Rect& rect);
    // The place a picture on a page takes there, gutter included.
    static Atlas::Rect placeOnItsPage(const Entry& entry);
    // A copy of a picture with its colour multiplied by its alpha, drawn on the GPU from the
    // picture's own texture; null when it cannot be made.
    SDL_Texture* makePremultipliedCopy(const Entry& entry);
    // Draws the atlas commands gathered so far as one call.
    void flushRun();
    bool createNative();
    // A texture of the renderer's pixel format (null when it cannot be made).
    SDL_Texture* newTexture(int access, int width, int height);
    // Called after SDL made a texture (see the .cpp).
    void keepTexturingState(SDL_Texture* made);
    void dropNative();
    uint32_t addTexture(SDL_Texture* texture, int width, int height, bool target, std::string path = {});
    // Files an entry under the next id.
    uint32_t addEntry(Entry entry);
    // True when drawing this picture in this blend mode first needs its premultiplied copy made.
    bool wantsPremultipliedCopy(const Entry& entry, BlendMode blend) const;
    // The texture to draw an entry with in a blend mode.
    SDL_Texture* textureFor(Entry& entry, BlendMode blend);
    // Draws a list's commands into whatever target is current.
    void drawCommands(const DrawList& list);

    RendererKind kind_;
    bool vsync_;
    SDL_Renderer* renderer_ = nullptr;
    bool failed_ = false;
    bool customBlend_ = false;
    std::string driver_;
    std::unique_ptr<TextRenderer> text_;
    std::unordered_map<uint32_t, Entry> textures_;
    DecodeQueue queue_;
    std::vector<uint32_t> broken_;  // decoded as broken since decodePendingTextures() last said so
    Atlas atlas_;
    std::vector<SDL_Texture*> pageTextures_;  // by atlas page, null for a page not made
    // Atlas commands waiting to be drawn as one call: vertices with page coordinates, indices
    // counted from the run's first vertex.
    std::vector<DrawVertex> runVertices_;
    std::vector<int> runIndices_;
    SDL_Texture* runTexture_ = nullptr;
    int runBlend_ = 0;
    uint32_t nextId_ = 1;
    int drawCalls_ = 0;
    bool warnedUnknown_ = false;
    FrameCapture capture_;
    FramePacer pacer_;
    // GL entry points for releaseFramebuffer, found when the renderer is on OpenGL or OpenGL ES
    // (null otherwise).
    struct GLFramebuffers;
    std::unique_ptr<GLFramebuffers> gl_;
};

}  // namespace eng::sdl
