// sdl_renderer.cpp — eng::RenderBackend on SDL_Renderer (see sdl_renderer.h).
#include "sdl_renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "eng/files.h"
#include "eng/log.h"
#include "sdl_png.h"
#include "sdl_text.h"
#include "sdl_window.h"

namespace eng::sdl {

struct SdlRenderer::GLFramebuffers {
    void(APIENTRY* getIntegerv)(GLenum, GLint*) = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
};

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

// Transparent texels kept around the drawn part of a picture (keepDrawnPart).
constexpr int kCropMargin = 2;

template <class Fn>
Fn glEntry(const char* name) {
    return reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
}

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

SdlRenderer::SdlRenderer(RendererKind kind, bool vsync)
    : kind_(kind),
      vsync_(vsync),
      queue_(
          atlas_, [this](int page) { return makePage(page); },
          [this](const PendingPicture& picture, const PngDecode& job) { makeDecoded(picture, job); }) {}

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
    int pageSize = Atlas::kPageSize;
    if (info.max_texture_width > 0) pageSize = std::min(pageSize, info.max_texture_width);
    if (info.max_texture_height > 0) pageSize = std::min(pageSize, info.max_texture_height);
    atlas_.reset(pageSize);
    if (window()) setMaximumDrawableSize(info.max_texture_width, info.max_texture_height);
    // Custom blend modes are all-or-nothing per renderer: probe one.
    customBlend_ = SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(BlendMode::Premultiplied, true)) == 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    text_ = std::make_unique<TextRenderer>();
    if (driver_.rfind("opengl", 0) == 0) {
        // SDL's GL context ("opengl", "opengles2") is current once the renderer exists.
        pacer_.start();
        gl_ = std::make_unique<GLFramebuffers>();
        gl_->getIntegerv = glEntry<void(APIENTRY*)(GLenum, GLint*)>("glGetIntegerv");
        gl_->bindFramebuffer = glEntry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
        gl_->framebufferTexture2D = glEntry<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
    }
    // Only on OpenGL does a picture with a texture of its own keep just its drawn part.
    queue_.setFindDrawnPart(gl_ != nullptr);
    setBeforeWindowDestroyed([this] { dropNative(); });
    logTag("sdl", "renderer %s on %s video", driver_.c_str(), videoDriverName().c_str());
    return true;
}

void SdlRenderer::dropNative() {
    for (auto& [id, entry] : textures_) {
        if (entry.page < 0 && entry.texture) SDL_DestroyTexture(entry.texture);
        if (entry.premultiplied) SDL_DestroyTexture(entry.premultiplied);
    }
    textures_.clear();
    queue_.clear();
    broken_.clear();
    for (SDL_Texture* page : pageTextures_)
        if (page) SDL_DestroyTexture(page);
    pageTextures_.clear();
    atlas_.reset(atlas_.pageSize());
    text_.reset();
    pacer_.stop();
    gl_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    // Whatever the engine still holds is gone with the window; later calls make nothing.
    failed_ = true;
}

uint32_t SdlRenderer::addTexture(SDL_Texture* texture, int width, int height, bool target, std::string path) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return addEntry({.texture = texture, .width = width, .height = height, .target = target, .path = std::move(path)});
}

SDL_Texture* SdlRenderer::newTexture(int access, int width, int height) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, width, height);
    keepTexturingState(texture);
    return texture;
}

void SdlRenderer::keepTexturingState(SDL_Texture* made) {
    // SDL's OpenGL renderer turns texturing off when it makes a texture but remembers it as on:
    // where it draws without shaders (a context without them, or SDL_RENDER_OPENGL_SHADERS=0),
    // the next picture would be a plain quad. Unbinding tells it. (Without shaders Mesa's software
    // rasteriser holds 8 MB less, but the busiest particle frames draw 3 % slower.)
    if (made && driver_ == "opengl") SDL_GL_UnbindTexture(made);
}

uint32_t SdlRenderer::addEntry(Entry entry) {
    const uint32_t id = nextId_++;
    textures_[id] = std::move(entry);
    return id;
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
    SDL_Texture* copy = newTexture(SDL_TEXTUREACCESS_TARGET, w, h);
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
    // Only the file is read and its header checked now: the pixels are decoded when the director
    // asks for every pending picture (after a screen change has let the old screen's go), or when
    // the picture is first drawn. A broken header is refused before anything is allocated.
    // A picture the program had decoded ahead (while the display started) is taken as it is.
    SDL_Surface* ahead = takePictureDecodedAhead(path);
    std::string bytes;
    int w = ahead ? ahead->w : 0, h = ahead ? ahead->h : 0;
    if (!ahead && (!readResource(path, &bytes) || !readPngSize(bytes, &w, &h))) return 0;  // the cache names the file
    const uint32_t id = addEntry({.width = w, .height = h, .path = path, .pending = true});
    queue_.add(id, w, h, std::move(bytes), ahead);
    *pixelSize = Size(static_cast<float>(w), static_cast<float>(h));
    return id;
}

void SdlRenderer::decodePendingTextures(std::vector<uint32_t>* broken) {
    compactAtlas();
    queue_.decodeAll();
    handOverBroken(broken);
}

void SdlRenderer::handOverBroken(std::vector<uint32_t>* broken) {
    if (broken) broken->insert(broken->end(), broken_.begin(), broken_.end());
    broken_.clear();
}

size_t SdlRenderer::decodeSomePendingTextures(size_t bytes, std::vector<uint32_t>* broken) {
    compactAtlas();
    const size_t left = queue_.decodeSome(bytes);
    handOverBroken(broken);
    return left;
}

Atlas::Rect SdlRenderer::slotRect(const Entry& entry, const Atlas::Slot& slot) {
    return Atlas::slotRect(slot, entry.width, entry.height);
}

void SdlRenderer::makeDecoded(const PendingPicture& picture, const PngDecode& job) {
    Entry& e = textures_[picture.id];
    e.pending = false;
    const Atlas::Slot& slot = picture.slot;
    if (!job.ok && slot.page >= 0) releaseSlot(slot.page, slotRect(e, slot));
    // The texture cache names a broken picture in its log line.
    if (!job.ok || !makePictureTexture(e, slot, job)) {
        e.broken = true;
        broken_.push_back(picture.id);
    }
}

bool SdlRenderer::makePictureTexture(Entry& entry, const Atlas::Slot& slot, const PngDecode& decoded) {
    if (slot.page >= 0) {
        if (putOnPage(entry, slot, decoded)) return true;
        releaseSlot(slot.page, slotRect(entry, slot));
    }
    // A picture of one colour (a full-screen dimming layer) draws the same from one texel.
    entry.oneTexel = decoded.oneColour;
    keepDrawnPart(entry, decoded.findDrawnPart && !entry.oneTexel ? decoded.drawnPart : PngDecode::Part{});
    const int w = entry.texelsWide(), h = entry.texelsHigh(), g = decoded.gutter;
    const int pitch = (entry.width + 2 * g) * 4;
    SDL_Texture* texture = newTexture(SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture) {
        logTag("sdl", "cannot make a texture of %s (%d x %d): %s", entry.path.c_str(), w, h, SDL_GetError());
        return false;
    }
    const uint32_t* origin =
        decoded.argb.data() + static_cast<size_t>(g + entry.cropY) * (entry.width + 2 * g) + g + entry.cropX;
    if (SDL_UpdateTexture(texture, nullptr, origin, pitch) != 0) {
        logTag("sdl", "cannot fill a texture of %s: %s", entry.path.c_str(), SDL_GetError());
        SDL_DestroyTexture(texture);
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    entry.texture = texture;
    entry.page = -1;
    return true;
}

void SdlRenderer::keepDrawnPart(Entry& entry, const PngDecode::Part& part) {
    entry.cropped = false;
    entry.cropX = entry.cropY = 0;
    entry.cropW = entry.width;
    entry.cropH = entry.height;
    if (part.w <= 0 || part.h <= 0) return;
    // Linear filtering next to the kept part's edge then mixes in only transparent texels, as it
    // did from the whole picture.
    const int x0 = std::max(0, part.x - kCropMargin), y0 = std::max(0, part.y - kCropMargin);
    const int x1 = std::min(entry.width, part.x + part.w + kCropMargin);
    const int y1 = std::min(entry.height, part.y + part.h + kCropMargin);
    const long kept = static_cast<long>(x1 - x0) * (y1 - y0), whole = static_cast<long>(entry.width) * entry.height;
    if (kept * 8 > whole * 7) return;
    entry.cropped = true;
    entry.cropX = x0;
    entry.cropY = y0;
    entry.cropW = x1 - x0;
    entry.cropH = y1 - y0;
    const float w = static_cast<float>(entry.cropW), h = static_cast<float>(entry.cropH);
    entry.cropUv[0] = static_cast<float>(-x0) / w;
    entry.cropUv[1] = static_cast<float>(-y0) / h;
    entry.cropUv[2] = static_cast<float>(entry.width - x0) / w;
    entry.cropUv[3] = static_cast<float>(entry.height - y0) / h;
}

namespace {

// Texture coordinates over a picture moved to where `uv` (u0, v0, u1, v1) puts the picture.
void moveOnto(DrawVertex& d, const float uv[4]) {
    d.u = uv[0] + d.u * (uv[2] - uv[0]);
    d.v = uv[1] + d.v * (uv[3] - uv[1]);
}

}  // namespace

const float* SdlRenderer::uvOnTexture(const Entry& entry, const SDL_Texture* drawn) {
    if (entry.page >= 0) return drawn == entry.texture ? entry.uv : nullptr;  // a copy is the picture alone
    return entry.cropped ? entry.cropUv : nullptr;                             // texture or its copy
}

bool SdlRenderer::quadOnTexture(const Entry& entry, const SDL_Texture* drawn, const DrawVertex in[4],
                                DrawVertex out[4]) {
    const float* uv = uvOnTexture(entry, drawn);
    std::copy(in, in + 4, out);
    if (!uv) return true;
    if (entry.page >= 0) {
        for (int i = 0; i < 4; ++i) moveOnto(out[i], uv);
        return true;
    }
    // Cut to the kept part: SDL takes texture coordinates only within 0..1. The kept part's
    // corners in the picture's coordinates bound the quad's; each corner moves to where the
    // quad's own mapping puts the coordinates it is cut to (exact for the rectangles of picture a
    // sprite or particle draws, whatever their transform).
    const float pw = static_cast<float>(entry.width), ph = static_cast<float>(entry.height);
    const float u0 = static_cast<float>(entry.cropX) / pw, u1 = static_cast<float>(entry.cropX + entry.cropW) / pw;
    const float v0 = static_cast<float>(entry.cropY) / ph, v1 = static_cast<float>(entry.cropY + entry.cropH) / ph;
    float lowU = in[0].u, highU = in[0].u, lowV = in[0].v, highV = in[0].v;
    for (int i = 1; i < 4; ++i) {
        lowU = std::min(lowU, in[i].u), highU = std::max(highU, in[i].u);
        lowV = std::min(lowV, in[i].v), highV = std::max(highV, in[i].v);
    }
    lowU = std::max(lowU, u0), highU = std::min(highU, u1);
    lowV = std::max(lowV, v0), highV = std::min(highV, v1);
    if (lowU >= highU || lowV >= highV) return false;
    // Position = corner 0 + s (corner 1 - corner 0) + t (corner 3 - corner 0), with (s, t) from
    // the texture coordinates.
    const float du1 = in[1].u - in[0].u, dv1 = in[1].v - in[0].v;
    const float du3 = in[3].u - in[0].u, dv3 = in[3].v - in[0].v;
    const float det = du1 * dv3 - du3 * dv1;
    if (det == 0) return false;  // no area
    for (int i = 0; i < 4; ++i) {
        const float u = std::clamp(in[i].u, lowU, highU), v = std::clamp(in[i].v, lowV, highV);
        const float s = ((u - in[0].u) * dv3 - (v - in[0].v) * du3) / det;
        const float t = ((v - in[0].v) * du1 - (u - in[0].u) * dv1) / det;
        out[i].x = in[0].x + s * (in[1].x - in[0].x) + t * (in[3].x - in[0].x);
        out[i].y = in[0].y + s * (in[1].y - in[0].y) + t * (in[3].y - in[0].y);
        out[i].u = u;
        out[i].v = v;
        moveOnto(out[i], uv);
        out[i].u = std::clamp(out[i].u, 0.0f, 1.0f);
        out[i].v = std::clamp(out[i].v, 0.0f, 1.0f);
    }
    return true;
}

bool SdlRenderer::quadOnTexture(uint32_t texture, const SDL_Texture* drawn, const DrawVertex in[4],
                                DrawVertex out[4]) const {
    auto it = textures_.find(texture);
    if (it == textures_.end()) {
        std::copy(in, in + 4, out);
        return true;
    }
    return quadOnTexture(it->second, drawn, in, out);
}

size_t SdlRenderer::makePage(int page) {
    if (!atlas_.wantsMaking(page)) return 0;
    const int rows = atlas_.rowsToMake(page);
    SDL_Texture* texture = newTexture(SDL_TEXTUREACCESS_STATIC, atlas_.pageSize(), rows);
    if (!texture) {
        logTag("sdl", "cannot make an atlas page: %s", SDL_GetError());
        return 0;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    if (pageTextures_.size() < atlas_.pageCount()) pageTextures_.resize(atlas_.pageCount(), nullptr);
    pageTextures_[static_cast<size_t>(page)] = texture;
    atlas_.made(page, rows);
    return static_cast<size_t>(atlas_.pageSize()) * static_cast<size_t>(rows) * 4;
}

void SdlRenderer::releaseSlot(int page, const Atlas::Rect& rect) {
    if (!atlas_.release(page, rect) || static_cast<size_t>(page) >= pageTextures_.size()) return;
    if (SDL_Texture* texture = std::exchange(pageTextures_[static_cast<size_t>(page)], nullptr))
        SDL_DestroyTexture(texture);
}

bool SdlRenderer::putOnPage(Entry& entry, const Atlas::Slot& slot, const PngDecode& decoded) {
    const int pw = entry.width + 2 * slot.gutter, ph = entry.height + 2 * slot.gutter;
    makePage(slot.page);
    if (!atlas_.isMade(slot.page) || slot.y + ph > atlas_.pageHeight(slot.page) || decoded.gutter != slot.gutter)
        return false;  // no page made
    SDL_Texture* page = pageTextures_[static_cast<size_t>(slot.page)];
    const SDL_Rect rect{slot.x, slot.y, pw, ph};
    if (SDL_UpdateTexture(page, &rect, decoded.argb.data(), pw * 4) != 0) {
        logTag("sdl", "cannot fill an atlas page: %s", SDL_GetError());
        return false;  // the picture gets a texture of its own
    }
    entry.texture = page;
    entry.page = slot.page;
    entry.x = slot.x + slot.gutter;
    entry.y = slot.y + slot.gutter;
    atlas_.uvOnPage(entry.page, entry.x, entry.y, entry.width, entry.height, entry.uv);
    return true;
}

Atlas::Rect SdlRenderer::placeOnItsPage(const Entry& entry) {
    const int g = Atlas::kGutter;
    return {entry.x - g, entry.y - g, entry.width + 2 * g, entry.height + 2 * g};
}

void SdlRenderer::compactAtlas() {
    const std::vector<int> pages = atlas_.pagesToEmpty();
    if (!pages.empty()) decodeAgain(pages);
}

void SdlRenderer::decodeAgain(const std::vector<int>& pages) {
    // Their pictures are read and decoded again with the batch that follows, which places them
    // afresh, tallest first, on pages made to size. (Drawn page to page on the GPU instead, the
    // software rasteriser drew some later screens several times slower.)
    std::vector<uint32_t> moving;
    for (const auto& [id, e] : textures_) {
        if (e.page >= 0 && e.texture && std::find(pages.begin(), pages.end(), e.page) != pages.end())
            moving.push_back(id);
    }
    std::sort(moving.begin(), moving.end());
    for (const uint32_t id : moving) {
        Entry& e = textures_[id];
        std::string bytes;
        if (!readResource(e.path, &bytes)) continue;  // stays where it is
        const int old = e.page;
        const Atlas::Rect was = placeOnItsPage(e);
        e.texture = nullptr;
        e.page = -1;
        e.pending = true;
        queue_.add(id, e.width, e.height, std::move(bytes), nullptr);
        releaseSlot(old, was);  // an emptied page goes with its last picture
    }
}

void SdlRenderer::releaseFramebuffer(SDL_Texture* drawnInto) {
    // SDL's OpenGL renderers keep one framebuffer per target size, with the last texture drawn
    // into still attached; an attached texture keeps its memory after it is destroyed, until
    // another of its size is drawn into. Detached here (SDL attaches it again when it is next
    // a target).
    if (!gl_ || !gl_->getIntegerv || !gl_->bindFramebuffer || !gl_->framebufferTexture2D || !drawnInto) return;
    SDL_Texture* current = SDL_GetRenderTarget(renderer_);
    if (current == drawnInto || SDL_SetRenderTarget(renderer_, drawnInto) != 0) return;
    GLint framebuffer = 0, bound = 0;
    gl_->getIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    SDL_SetRenderTarget(renderer_, current);
    SDL_RenderFlush(renderer_);
    gl_->getIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (framebuffer == 0 || framebuffer == bound) return;  // the current target shares it
    gl_->bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    gl_->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl_->bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

uint32_t SdlRenderer::renderText(const std::string& fontPath, float pointSize, const std::string& text,
                                 Color3B color, Size* pixelSize) {
    if (!ready()) return 0;
    int lineHeight = 0;
    SDL_Surface* surface = text_->renderText(fontPath, pointSize, text, color, &lineHeight);
    if (!surface) {
        // Empty text still has a line's height, so a label keeps its place.
        if (lineHeight > 0) *pixelSize = Size(0, static_cast<float>(lineHeight));
        return 0;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    keepTexturingState(texture);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) {
        logTag("sdl", "cannot make a texture of text (%d x %d): %s", w, h, SDL_GetError());
        return 0;
    }
    *pixelSize = Size(static_cast<float>(w), static_cast<float>(h));
    return addTexture(texture, w, h, false);
}

uint32_t SdlRenderer::createRenderTarget(int width, int height) {
    if (!ready() || width <= 0 || height <= 0) return 0;
    SDL_Texture* texture = newTexture(SDL_TEXTUREACCESS_TARGET, width, height);
    if (!texture) {
        logTag("sdl", "cannot make a %d x %d render target: %s", width, height, SDL_GetError());
        return 0;
    }
    // A new target's pixels are undefined until drawn; start transparent.
    SDL_SetRenderTarget(renderer_, texture);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, nullptr);
    return addTexture(texture, width, height, true);
}

size_t SdlRenderer::textureBytes() const {
    size_t total = 0;
    for (const auto& [id, entry] : textures_) {
        const size_t bytes = static_cast<size_t>(entry.texelsWide()) * static_cast<size_t>(entry.texelsHigh()) * 4;
        if (entry.page < 0 && entry.texture) total += bytes;
        if (entry.premultiplied) total += bytes;
    }
    return total + atlas_.madeBytes();
}

void SdlRenderer::destroyTexture(uint32_t texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    Entry& entry = it->second;
    Atlas::Slot slot;
    if (entry.pending && queue_.remove(texture, &slot) && slot.page >= 0) releaseSlot(slot.page, slotRect(entry, slot));
    broken_.erase(std::remove(broken_.begin(), broken_.end(), texture), broken_.end());
    if (entry.page < 0) {
        if (entry.texture && entry.target) releaseFramebuffer(entry.texture);
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    } else {
        releaseSlot(entry.page, placeOnItsPage(entry));
    }
    if (entry.premultiplied) {
        releaseFramebuffer(entry.premultiplied);
        SDL_DestroyTexture(entry.premultiplied);
    }
    textures_.erase(it);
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
        auto it = textures_.find(target);
        if (it == textures_.end() || !it->second.target) {
            logTag("sdl", "draw into unknown render target %u skipped", target);
            return;
        }
        destination = it->second.texture;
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
            auto it = textures_.find(cmd.texture);
            if (it == textures_.end()) {
                if (!warnedUnknown_) logTag("sdl", "draw with unknown texture %u skipped", cmd.texture);
                warnedUnknown_ = true;
                continue;
            }
            Entry& entry = it->second;
            if (entry.pending || wantsPremultipliedCopy(entry, cmd.blend)) {
                // Decoding may grow an atlas page, and a premultiplied copy is drawn into a target
                // of its own: what was gathered is drawn first.
                flushRun();
                if (entry.pending) queue_.decodeNow(cmd.texture);
            }
            if (entry.broken) continue;
            texture = textureFor(entry, cmd.blend);
            remap = uvOnTexture(entry, texture);
            picture = &entry;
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
                    if (!quadOnTexture(*picture, texture, v + q, quad)) continue;
                    const int base = static_cast<int>(runVertices_.size());
                    runVertices_.insert(runVertices_.end(), quad, quad + 4);
                    for (const int i : {0, 1, 2, 0, 2, 3}) runIndices_.push_back(base + i);
                }
                continue;
            }
            const int base = static_cast<int>(runVertices_.size());
            for (uint32_t i = 0; i < cmd.vertexCount; ++i) {
                DrawVertex d = v[i];
                moveOnto(d, remap);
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
    auto it = textures_.find(texture);
    if (it == textures_.end()) return false;
    if (it->second.pending) queue_.decodeNow(texture);
    *out = textureFor(it->second, blend);
    if (const float* onTexture = uvOnTexture(it->second, *out)) std::copy(onTexture, onTexture + 4, uv);
    return true;
}

bool SdlRenderer::saveFrameQuads(const std::string& path) const {
    return capture_.saveQuads(path, [this](uint32_t texture) -> const char* {
        auto it = textures_.find(texture);
        if (it == textures_.end()) return nullptr;
        return it->second.target ? "target" : it->second.path.empty() ? "text" : it->second.path.c_str();
    });
}

void SdlRenderer::present() {
    if (!ready()) return;
    SDL_RenderPresent(renderer_);
    pacer_.presented();
    atlas_.framePresented();
}

//------------------------------------------------------------------------------------------------
// Reading back
//------------------------------------------------------------------------------------------------

bool SdlRenderer::readRenderTarget(uint32_t target, Image* image) {
    if (!ready()) return false;
    auto it = textures_.find(target);
    if (it == textures_.end() || !it->second.target) return false;
    return readPixels(renderer_, it->second.texture, it->second.width, it->second.height, image);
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
    return savePng(path, image.width, image.height, image.rgba.data(), image.width * 4, true, error);
}

bool SdlRenderer::saveScreenshot(const std::string& path, int width, int height) {
    if (!ready() || width <= 0 || height <= 0) return false;
    // Draw the frame again off screen at the asked size: the window's back buffer is undefined
    // once presented, and a small window would give a blurry picture.
    SDL_Texture* shot = newTexture(SDL_TEXTUREACCESS_TARGET, width, height);
    if (!shot) {
        logTag("sdl", "cannot save %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    const int calls = drawCalls_;
    // The frames still queued are drawn first. Otherwise the software rasteriser holds their
    // memory while it takes more for this redraw, and its heap is left in holes. Without this,
    // the scripted run's six screenshots raised its peak to 168-187 MB; with it, 160-164.
    finishFrames();
    const bool saved =
        capture_.saveScreenshot(renderer_, shot, path, width, height, [this](const DrawList& list) { drawCommands(list); });
    drawCalls_ = calls;  // not part of the frame
    releaseFramebuffer(shot);
    SDL_DestroyTexture(shot);
    return saved;
}

}  // namespace eng::sdl
