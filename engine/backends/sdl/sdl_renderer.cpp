// sdl_renderer.cpp — eng::RenderBackend on SDL_Renderer (see sdl_renderer.h).
#include "sdl_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "eng/director.h"
#include "eng/log.h"
#include "sdl_png.h"
#include "sdl_text.h"
#include "sdl_window.h"

namespace eng::sdl {

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {

// How each engine blend mode is drawn: the exact mode, and SDL's predefined stand-in for
// renderers without custom blending (the software one).
struct BlendRow {
    BlendMode mode;
    SDL_BlendMode exact;
    SDL_BlendMode fallback;
};

const BlendRow kBlendTable[] = {
    {BlendMode::Alpha, SDL_BLENDMODE_BLEND, SDL_BLENDMODE_BLEND},
    // Colour adds; alpha builds up as "over", so a glow keeps its coverage in a capture.
    {BlendMode::Additive,
     SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                SDL_BLENDOPERATION_ADD),
     SDL_BLENDMODE_ADD},
    {BlendMode::Premultiplied,
     SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD),
     SDL_BLENDMODE_BLEND},
};

// The atlas's plan waits for the frames queued when pictures left a page to be drawn.
static_assert(Atlas::kCompactAfterFrames > FramePacer::kMostFramesInFlight, "queued frames outlast the wait");

SDL_BlendMode sdlBlend(BlendMode mode, bool custom) {
    for (const BlendRow& row : kBlendTable) {
        if (row.mode == mode) return custom ? row.exact : row.fallback;
    }
    return SDL_BLENDMODE_BLEND;
}

const char* kindName(RendererKind kind) {
    switch (kind) {
        case RendererKind::OpenGL: return "opengl";
        case RendererKind::Software: return "software";
        case RendererKind::Auto: break;
    }
    return "auto";
}

}  // namespace

//------------------------------------------------------------------------------------------------
// Native renderer
//------------------------------------------------------------------------------------------------

SdlRenderer::SdlRenderer(RendererKind kind, bool vsync) : kind_(kind), vsync_(vsync) {}

SdlRenderer::~SdlRenderer() {
    dropNative();
    setBeforeWindowDestroyed(nullptr);
}

bool SdlRenderer::ready() {
    if (renderer_) return true;
    if (failed_) return false;
    failed_ = !createNative();
    return !failed_;
}

bool SdlRenderer::createNative() {
    if (!ensureWindow()) {
        logTag("sdl", "no window to draw in");
        return false;
    }
    // Explicitly naming a driver turns SDL's command batching off unless asked for.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Window* win = window()) {
        Uint32 flags = SDL_RENDERER_TARGETTEXTURE | (vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0);
        if (kind_ != RendererKind::Software) {
            // MOONLIT_GL_DRIVER=opengles2 draws with OpenGL ES 2, as a phone does.
            const char* asked = std::getenv("MOONLIT_GL_DRIVER");
            const char* gl = asked && std::strcmp(asked, "opengles2") == 0 ? "opengles2" : "opengl";
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, gl);
            // SDL's OpenGL renderer compiles all its shader programs at start, YUV and NV12
            // ones included, though two are ever used: Mesa's software driver held 9 MB for
            // them. Without them it draws with the fixed-function pipeline, every screen the
            // same to the pixel. (OpenGL ES 2 has no such pipeline and ignores this.)
            SDL_SetHint(SDL_HINT_RENDER_OPENGL_SHADERS, "0");
            renderer_ = SDL_CreateRenderer(win, -1, flags | SDL_RENDERER_ACCELERATED);
            if (!renderer_) logTag("sdl", "no %s renderer: %s", gl, SDL_GetError());
        }
        if (!renderer_ && kind_ != RendererKind::OpenGL) {
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
            renderer_ = SDL_CreateRenderer(win, -1, flags | SDL_RENDERER_SOFTWARE);
        }
    } else if (SDL_Surface* surface = headlessSurface()) {
        if (kind_ != RendererKind::OpenGL) renderer_ = SDL_CreateSoftwareRenderer(surface);
    }
    if (!renderer_) {
        logTag("sdl", "cannot make a %s renderer: %s", kindName(kind_), SDL_GetError());
        return false;
    }
    SDL_RendererInfo info;
    driver_ = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "unknown";
    textures_.start(renderer_, driver_, info.max_texture_width, info.max_texture_height);
    if (window()) setMaximumDrawableSize(info.max_texture_width, info.max_texture_height);
    // Custom blend modes are all-or-nothing per renderer: probe one.
    customBlend_ = SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(BlendMode::Premultiplied, true)) == 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    text_ = std::make_unique<TextRenderer>();
    // SDL's GL context ("opengl", "opengles2") is current once the renderer exists.
    if (driver_.rfind("opengl", 0) == 0) pacer_.start();
    setBeforeWindowDestroyed([this] { dropNative(); });
    logTag("sdl", "renderer %s on %s video", driver_.c_str(), videoDriverName().c_str());
    return true;
}

void SdlRenderer::dropNative() {
    textures_.clear();
    text_.reset();
    pacer_.stop();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    // Whatever the engine still holds is gone with the window; later calls make nothing.
    failed_ = true;
}

bool SdlRenderer::wantsPremultipliedCopy(const Entry& entry, BlendMode blend) const {
    // Only pictures are straight alpha; without custom blending the stand-in mode wants them so.
    return blend == BlendMode::Premultiplied && customBlend_ && !entry.path.empty() && !entry.premultiplied &&
           !entry.premultipliedFailed;
}

SDL_Texture* SdlRenderer::textureFor(Entry& entry, BlendMode blend) {
    if (blend != BlendMode::Premultiplied || !entry.texture) return entry.texture;
    if (wantsPremultipliedCopy(entry, blend)) {
        entry.premultiplied = makePremultipliedCopy(entry);
        entry.premultipliedFailed = entry.premultiplied == nullptr;
    }
    return entry.premultiplied ? entry.premultiplied : entry.texture;
}

SDL_Texture* SdlRenderer::makePremultipliedCopy(const Entry& entry) {
    // Drawn from the texture already made, texel for texel, colour times alpha: no second decode
    // of the file in the middle of a frame.
    const int w = entry.texelsWide(), h = entry.texelsHigh();
    SDL_Texture* copy = textures_.newTexture(SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) return nullptr;
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    SDL_SetRenderTarget(renderer_, copy);
    SDL_RenderSetScale(renderer_, 1, 1);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    const SDL_BlendMode premultiply =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD);
    SDL_SetTextureBlendMode(entry.texture, premultiply);
    SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeNearest);
    const SDL_Rect from{entry.page >= 0 ? entry.x : 0, entry.page >= 0 ? entry.y : 0, w, h};
    const SDL_Rect to{0, 0, w, h};
    const bool drawn = SDL_RenderCopy(renderer_, entry.texture, &from, &to) == 0;
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetScale(renderer_, scaleX, scaleY);
    if (!drawn) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(copy, SDL_ScaleModeLinear);
    return copy;
}

//------------------------------------------------------------------------------------------------
// Textures
//------------------------------------------------------------------------------------------------

uint32_t SdlRenderer::loadTexture(const std::string& path, Size* pixelSize) {
    if (!ready()) return 0;
    return textures_.loadPicture(path, pixelSize);
}

void SdlRenderer::decodePendingTextures(std::vector<uint32_t>* broken) { textures_.decodeAll(broken); }

size_t SdlRenderer::decodeSomePendingTextures(size_t bytes, std::vector<uint32_t>* broken) {
    return textures_.decodeSome(bytes, broken);
}

bool SdlRenderer::quadOnTexture(uint32_t texture, const SDL_Texture* drawn, const DrawVertex in[4],
                                DrawVertex out[4]) const {
    const Entry* entry = textures_.find(texture);
    if (!entry) {
        std::copy(in, in + 4, out);
        return true;
    }
    return TextureTable::quadOnTexture(*entry, drawn, in, out);
}

uint32_t SdlRenderer::renderText(const std::string& fontPath, float pointSize, const std::string& text,
                                 Color3B color, Size* pixelSize) {
    if (!ready()) return 0;
    SDL_Texture* texture = makeText(fontPath, pointSize, text, color, pixelSize);
    if (!texture) return 0;
    const uint32_t id = textures_.add(texture, static_cast<int>(pixelSize->width), static_cast<int>(pixelSize->height), false);
    texts_[id] = {fontPath, pointSize, text, color};
    return id;
}

SDL_Texture* SdlRenderer::makeText(const std::string& fontPath, float pointSize, const std::string& text,
                                   Color3B color, Size* pixelSize) {
    int lineHeight = 0;
    SDL_Surface* surface = text_->renderText(fontPath, pointSize, text, color, &lineHeight);
    if (!surface) {
        // Empty text still has a line's height, so a label keeps its place.
        if (lineHeight > 0) *pixelSize = Size(0, static_cast<float>(lineHeight));
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    textures_.keepTexturingState(texture);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) {
        logTag("sdl", "cannot make a texture of text (%d x %d): %s", w, h, SDL_GetError());
        return nullptr;
    }
    *pixelSize = Size(static_cast<float>(w), static_cast<float>(h));
    return texture;
}

uint32_t SdlRenderer::createRenderTarget(int width, int height) {
    if (!ready() || width <= 0 || height <= 0) return 0;
    SDL_Texture* texture = textures_.newTexture(SDL_TEXTUREACCESS_TARGET, width, height);
    if (!texture) {
        logTag("sdl", "cannot make a %d x %d render target: %s", width, height, SDL_GetError());
        return 0;
    }
    // A new target's pixels are undefined until drawn; start transparent.
    SDL_SetRenderTarget(renderer_, texture);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, nullptr);
    return textures_.add(texture, width, height, true);
}

void SdlRenderer::destroyTexture(uint32_t texture) {
    textures_.destroy(texture);
    texts_.erase(texture);
    savedTargets_.erase(texture);
}

//------------------------------------------------------------------------------------------------
// A lost device
//------------------------------------------------------------------------------------------------

bool SdlRenderer::remakeLostDevice() {
    if (!renderer_) return ready();
    // What was gathered for drawing refers to textures about to go.
    runVertices_.clear();
    runIndices_.clear();
    runTexture_ = nullptr;
    // The old renderer's textures belong to a context that is gone: let go of all of them with
    // it, keeping every id and what it came from.
    textures_.releaseNative();
    text_.reset();
    pacer_.stop();
    setBeforeWindowDestroyed(nullptr);
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (!createNative()) {
        failed_ = true;
        logTag("sdl", "the device was lost and no renderer could be made again");
        return false;
    }
    for (const uint32_t id : textures_.queueAgain()) {
        const Entry* entry = textures_.find(id);
        if (entry && entry->target) {
            textures_.replace(id, textures_.newTexture(SDL_TEXTUREACCESS_TARGET, entry->width, entry->height));
            refillTarget(id);
        } else if (const auto text = texts_.find(id); text != texts_.end()) {
            const TextSource& t = text->second;
            Size size;
            textures_.replace(id, makeText(t.fontPath, t.pointSize, t.text, t.color, &size));
        }
    }
    logTag("sdl", "the device was lost: %zu textures made again", textures_.count());
    // The picture went with the context: the next frame is drawn even if nothing moved.
    if (Director* d = Director::get()) d->requestRedraw();
    return true;
}

void SdlRenderer::refillLostTargets() {
    if (!ready()) return;
    // The premultiplied copies were drawn into targets of their own: made again on next use.
    textures_.releasePremultipliedCopies();
    std::vector<uint32_t> targets;
    textures_.forEachTarget([&targets](uint32_t id) { targets.push_back(id); });
    for (const uint32_t id : targets) refillTarget(id);
    if (Director* d = Director::get()) d->requestRedraw();
}

void SdlRenderer::refillTarget(uint32_t target) {
    const Entry* entry = textures_.find(target);
    if (!entry || !entry->target || !entry->texture) return;
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    SDL_SetRenderTarget(renderer_, entry->texture);
    SDL_RenderSetScale(renderer_, 1, 1);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    const auto saved = savedTargets_.find(target);
    Image picture;
    if (saved != savedTargets_.end() && loadImage(saved->second, &picture) && picture.width == entry->width &&
        picture.height == entry->height) {
        // The file is upright; the target holds its rows bottom-up.
        SDL_Texture* file = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                              picture.width, picture.height);
        textures_.keepTexturingState(file);
        if (file && SDL_UpdateTexture(file, nullptr, picture.rgba.data(), picture.width * 4) == 0) {
            SDL_SetTextureBlendMode(file, SDL_BLENDMODE_NONE);
            SDL_RenderCopyEx(renderer_, file, nullptr, nullptr, 0, nullptr, SDL_FLIP_VERTICAL);
        }
        if (file) SDL_DestroyTexture(file);
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetScale(renderer_, scaleX, scaleY);
}

//------------------------------------------------------------------------------------------------
// Drawing
//------------------------------------------------------------------------------------------------

void SdlRenderer::beginFrame(int windowWidth, int windowHeight) {
    drawCalls_ = 0;
    capture_.beginFrame(windowWidth, windowHeight);
    if (!ready()) return;
    SDL_SetRenderTarget(renderer_, nullptr);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    // The engine lays the frame out for the view's frame size; stretch it over the drawable.
    if (windowWidth > 0 && windowHeight > 0 && outW > 0 && outH > 0) {
        SDL_RenderSetScale(renderer_, static_cast<float>(outW) / windowWidth,
                           static_cast<float>(outH) / windowHeight);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::drawList(const DrawList& list, uint32_t target, bool clearTarget) {
    if (!ready()) return;
    SDL_Texture* destination = nullptr;
    if (target != 0) {
        const Entry* entry = textures_.find(target);
        if (!entry || !entry->target) {
            logTag("sdl", "draw into unknown render target %u skipped", target);
            return;
        }
        destination = entry->texture;
    } else {
        capture_.keep(list, clearTarget);  // for screenshots
    }
    SDL_SetRenderTarget(renderer_, destination);
    if (clearTarget) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, destination ? 0 : 255);
        SDL_RenderClear(renderer_);
    }
    drawCommands(list);
    if (destination) SDL_SetRenderTarget(renderer_, nullptr);
}

void SdlRenderer::drawCommands(const DrawList& list) {
    const std::vector<DrawVertex>& vertices = list.vertices();
    const std::vector<int>& indices = list.indices();
    if (vertices.empty()) return;
    const int stride = static_cast<int>(sizeof(DrawVertex));
    for (const DrawCommand& cmd : list.commands()) {
        if (cmd.indexCount == 0 || size_t{cmd.firstIndex} + cmd.indexCount > indices.size()) continue;
        if (size_t{cmd.firstVertex} + cmd.vertexCount > vertices.size()) continue;
        const DrawVertex* v = vertices.data() + cmd.firstVertex;
        SDL_Texture* texture = nullptr;
        const SDL_BlendMode blend = sdlBlend(cmd.blend, customBlend_);
        const float* remap = nullptr;
        const Entry* picture = nullptr;
        if (cmd.texture != 0) {
            Entry* entry = textures_.find(cmd.texture);
            if (!entry) {
                if (!warnedUnknown_) logTag("sdl", "draw with unknown texture %u skipped", cmd.texture);
                warnedUnknown_ = true;
                continue;
            }
            if (entry->pending || wantsPremultipliedCopy(*entry, cmd.blend)) {
                // Decoding may grow an atlas page, and a premultiplied copy is drawn into a target
                // of its own: what was gathered is drawn first.
                flushRun();
                if (entry->pending) textures_.decodeNow(cmd.texture);
            }
            if (entry->broken) continue;
            texture = textureFor(*entry, cmd.blend);
            remap = TextureTable::uvOnTexture(*entry, texture);
            picture = entry;
        }
        if (remap) {
            // Gathered with the commands before it on the same texture and blend, coordinates
            // moved onto the page or the kept part.
            if (runTexture_ && (runTexture_ != texture || runBlend_ != static_cast<int>(blend))) flushRun();
            runTexture_ = texture;
            runBlend_ = static_cast<int>(blend);
            if (picture->page < 0) {
                // A kept part: quad by quad (the list's quads are four corners and two triangles).
                for (uint32_t q = 0; q + 4 <= cmd.vertexCount; q += 4) {
                    DrawVertex quad[4];
                    if (!TextureTable::quadOnTexture(*picture, texture, v + q, quad)) continue;
                    const int base = static_cast<int>(runVertices_.size());
                    runVertices_.insert(runVertices_.end(), quad, quad + 4);
                    for (const int i : {0, 1, 2, 0, 2, 3}) runIndices_.push_back(base + i);
                }
                continue;
            }
            const int base = static_cast<int>(runVertices_.size());
            for (uint32_t i = 0; i < cmd.vertexCount; ++i) {
                DrawVertex d = v[i];
                TextureTable::moveOnto(d, remap);
                runVertices_.push_back(d);
            }
            for (uint32_t i = 0; i < cmd.indexCount; ++i) runIndices_.push_back(base + indices[cmd.firstIndex + i]);
            continue;
        }
        flushRun();
        if (texture) {
            SDL_SetTextureBlendMode(texture, blend);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, blend);
        }
        // One call per command, straight over its own run of the list's interleaved vertices:
        // SDL checks every vertex it is handed, so the whole list each time would cost
        // commands x vertices.
        SDL_RenderGeometryRaw(renderer_, texture, &v->x, stride, reinterpret_cast<const SDL_Color*>(&v->r),
                              stride, &v->u, stride, static_cast<int>(cmd.vertexCount),
                              indices.data() + cmd.firstIndex,
                              static_cast<int>(cmd.indexCount), static_cast<int>(sizeof(int)));
        ++drawCalls_;
    }
    flushRun();
}

void SdlRenderer::flushRun() {
    if (!runTexture_) return;
    if (!runIndices_.empty()) {
        const DrawVertex* v = runVertices_.data();
        const int stride = static_cast<int>(sizeof(DrawVertex));
        SDL_SetTextureBlendMode(runTexture_, static_cast<SDL_BlendMode>(runBlend_));
        SDL_RenderGeometryRaw(renderer_, runTexture_, &v->x, stride, reinterpret_cast<const SDL_Color*>(&v->r),
                              stride, &v->u, stride, static_cast<int>(runVertices_.size()), runIndices_.data(),
                              static_cast<int>(runIndices_.size()), static_cast<int>(sizeof(int)));
        ++drawCalls_;
    }
    runVertices_.clear();
    runIndices_.clear();
    runTexture_ = nullptr;
}

bool SdlRenderer::nativeTexture(uint32_t texture, BlendMode blend, SDL_Texture** out, int* sdlBlendMode, float uv[4]) {
    *sdlBlendMode = static_cast<int>(sdlBlend(blend, customBlend_));
    *out = nullptr;
    const float whole[4] = {0, 0, 1, 1};
    std::copy(whole, whole + 4, uv);
    if (texture == 0) return true;
    Entry* entry = textures_.find(texture);
    if (!entry) return false;
    if (entry->pending) textures_.decodeNow(texture);
    *out = textureFor(*entry, blend);
    if (const float* onTexture = TextureTable::uvOnTexture(*entry, *out)) std::copy(onTexture, onTexture + 4, uv);
    return true;
}

FrameCapture::SourceOf SdlRenderer::sourceOf() const {
    return [this](uint32_t texture) -> const char* {
        const Entry* entry = textures_.find(texture);
        if (!entry) return nullptr;
        return entry->target ? "target" : entry->path.empty() ? "text" : entry->path.c_str();
    };
}

bool SdlRenderer::saveFrameQuads(const std::string& path) const { return capture_.saveQuads(path, sourceOf()); }

std::string SdlRenderer::frameQuads() const { return capture_.quadsText(sourceOf()); }

void SdlRenderer::present() {
    if (!ready()) return;
    SDL_RenderPresent(renderer_);
    pacer_.presented();
    textures_.framePresented();
    skipping_ = false;
}

void SdlRenderer::frameSkipped() {
    if (!ready()) return;
    // The screen stands still: the frames still queued are drawn now, their memory given back,
    // and a frame not drawn counts as a frame gone by for the atlas's wait (it queues nothing).
    if (!skipping_) pacer_.finish();
    skipping_ = true;
    textures_.framePresented();
}

//------------------------------------------------------------------------------------------------
// Reading back
//------------------------------------------------------------------------------------------------

bool SdlRenderer::readRenderTarget(uint32_t target, Image* image) {
    if (!ready()) return false;
    const Entry* entry = textures_.find(target);
    if (!entry || !entry->target) return false;
    return readPixels(renderer_, entry->texture, entry->width, entry->height, image);
}

bool SdlRenderer::readWindow(Image* image) {
    if (!ready()) return false;
    SDL_SetRenderTarget(renderer_, nullptr);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    return outW > 0 && outH > 0 && readPixels(renderer_, nullptr, outW, outH, image);
}

bool SdlRenderer::saveRenderTarget(uint32_t target, const std::string& path, std::string* error) {
    Image image;
    if (!readRenderTarget(target, &image)) {
        if (error) *error = "no such render target";
        return false;
    }
    // Targets hold rows bottom-up; the file is upright.
    if (!savePng(path, image.width, image.height, image.rgba.data(), image.width * 4, true, error)) return false;
    savedTargets_[target] = path;
    return true;
}

bool SdlRenderer::withShot(int width, int height, const std::string& what,
                           const std::function<bool(SDL_Texture*)>& take) {
    if (!ready() || width <= 0 || height <= 0) return false;
    // Draw the frame again off screen at the asked size: the window's back buffer is undefined
    // once presented, and a small window would give a blurry picture.
    SDL_Texture* shot = textures_.newTexture(SDL_TEXTUREACCESS_TARGET, width, height);
    if (!shot) {
        logTag("sdl", "cannot save %s: %s", what.c_str(), SDL_GetError());
        return false;
    }
    const int calls = drawCalls_;
    // The frames still queued are drawn first. Otherwise the software rasteriser holds their
    // memory while it takes more for this redraw, and its heap is left in holes. Without this,
    // the scripted run's six screenshots raised its peak to 168-187 MB; with it, 160-164.
    finishFrames();
    const bool taken = take(shot);
    drawCalls_ = calls;  // not part of the frame
    textures_.releaseFramebuffer(shot);
    SDL_DestroyTexture(shot);
    return taken;
}

bool SdlRenderer::saveScreenshot(const std::string& path, int width, int height) {
    return withShot(width, height, path, [&](SDL_Texture* shot) {
        return capture_.saveScreenshot(renderer_, shot, path, width, height,
                                       [this](const DrawList& list) { drawCommands(list); });
    });
}

bool SdlRenderer::readScreenshot(int width, int height, Image* image) {
    return withShot(width, height, "a screenshot", [&](SDL_Texture* shot) {
        return capture_.readScreenshot(renderer_, shot, width, height,
                                       [this](const DrawList& list) { drawCommands(list); }, image);
    });
}

}  // namespace eng::sdl
