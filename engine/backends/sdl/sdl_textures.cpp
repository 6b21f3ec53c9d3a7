// sdl_textures.cpp — the SDL renderer's textures (see sdl_textures.h).
#include "sdl_textures.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <utility>

#include "eng/files.h"
#include "eng/log.h"

namespace eng::sdl {

struct TextureTable::GLFramebuffers {
    void(APIENTRY* getIntegerv)(GLenum, GLint*) = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
};

namespace {

template <class Fn>
Fn glEntry(const char* name) {
    return reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
}

}  // namespace

TextureTable::TextureTable()
    : queue_(
          atlas_, [this](int page) { return makePage(page); },
          [this](const PendingPicture& picture, const PngDecode& job) { makeDecoded(picture, job); }) {}

TextureTable::~TextureTable() { clear(); }

void TextureTable::start(SDL_Renderer* renderer, const std::string& driver, int maxWidth, int maxHeight) {
    renderer_ = renderer;
    unbindMade_ = driver == "opengl";
    int pageSize = Atlas::kPageSize;
    if (maxWidth > 0) pageSize = std::min(pageSize, maxWidth);
    if (maxHeight > 0) pageSize = std::min(pageSize, maxHeight);
    atlas_.reset(pageSize);
    gl_.reset();
    if (driver.rfind("opengl", 0) == 0) {
        // SDL's GL context ("opengl", "opengles2") is current once the renderer exists.
        gl_ = std::make_unique<GLFramebuffers>();
        gl_->getIntegerv = glEntry<void(APIENTRY*)(GLenum, GLint*)>("glGetIntegerv");
        gl_->bindFramebuffer = glEntry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
        gl_->framebufferTexture2D = glEntry<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
    }
    // Only on OpenGL does a picture with a texture of its own keep just its drawn part.
    queue_.setFindDrawnPart(gl_ != nullptr);
}

void TextureTable::clear() {
    releaseNative();
    entries_.clear();
    broken_.clear();
}

void TextureTable::releaseNative() {
    releasePremultipliedCopies();
    for (auto& [id, entry] : entries_) {
        if (entry.page < 0 && entry.texture) SDL_DestroyTexture(entry.texture);
        entry.texture = nullptr;
        entry.page = -1;
    }
    queue_.clear();
    for (SDL_Texture* page : pageTextures_)
        if (page) SDL_DestroyTexture(page);
    pageTextures_.clear();
    atlas_.reset(atlas_.pageSize());
    gl_.reset();
    renderer_ = nullptr;
}

void TextureTable::releasePremultipliedCopies() {
    for (auto& [id, entry] : entries_) {
        if (entry.premultiplied) SDL_DestroyTexture(entry.premultiplied);
        entry.premultiplied = nullptr;
        entry.premultipliedFailed = false;
    }
}

std::vector<uint32_t> TextureTable::queueAgain() {
    std::vector<uint32_t> ids;
    for (const auto& [id, entry] : entries_) ids.push_back(id);
    // In the order they were first loaded, so the pages fill as they did.
    std::sort(ids.begin(), ids.end());
    std::vector<uint32_t> remake;
    for (const uint32_t id : ids) {
        Entry& e = entries_[id];
        if (e.path.empty()) {
            remake.push_back(id);
            continue;
        }
        std::string bytes;
        if (e.broken || !readResource(e.path, &bytes)) {
            // Drawn as nothing, as a picture that could not be decoded.
            if (!e.broken) {
                logTag("sdl", "cannot read %s again for the new device", e.path.c_str());
                broken_.push_back(id);
            }
            e.broken = true;
            e.pending = false;
            continue;
        }
        e.pending = true;
        e.cropped = false;
        e.oneTexel = false;
        queue_.add(id, e.width, e.height, std::move(bytes), nullptr);
    }
    return remake;
}

void TextureTable::replace(uint32_t id, SDL_Texture* texture) {
    Entry* entry = find(id);
    if (!entry || !texture) return;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    entry->texture = texture;
}

//------------------------------------------------------------------------------------------------
// Textures of the renderer
//------------------------------------------------------------------------------------------------

SDL_Texture* TextureTable::newTexture(int access, int width, int height) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, width, height);
    keepTexturingState(texture);
    return texture;
}

void TextureTable::keepTexturingState(SDL_Texture* made) {
    // SDL's OpenGL renderer turns texturing off when it makes a texture but remembers it as on:
    // where it draws without shaders (a context without them, or SDL_RENDER_OPENGL_SHADERS=0),
    // the next picture would be a plain quad. Unbinding tells it. (Without shaders Mesa's software
    // rasteriser holds 8 MB less, but the busiest particle frames draw 3 % slower.)
    if (made && unbindMade_) SDL_GL_UnbindTexture(made);
}

void TextureTable::releaseFramebuffer(SDL_Texture* drawnInto) {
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

uint32_t TextureTable::add(SDL_Texture* texture, int width, int height, bool target) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return addEntry({.texture = texture, .width = width, .height = height, .target = target, .path = {}});
}

uint32_t TextureTable::addEntry(Entry entry) {
    const uint32_t id = nextId_++;
    entries_[id] = std::move(entry);
    return id;
}

uint32_t TextureTable::loadPicture(const std::string& path, Size* pixelSize) {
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

void TextureTable::destroy(uint32_t id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    Entry& entry = it->second;
    Atlas::Slot slot;
    if (entry.pending && queue_.remove(id, &slot) && slot.page >= 0) releaseSlot(slot.page, slotRect(entry, slot));
    broken_.erase(std::remove(broken_.begin(), broken_.end(), id), broken_.end());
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
    entries_.erase(it);
}

size_t TextureTable::bytes() const {
    size_t total = 0;
    for (const auto& [id, entry] : entries_) {
        const size_t bytes = static_cast<size_t>(entry.texelsWide()) * static_cast<size_t>(entry.texelsHigh()) * 4;
        if (entry.page < 0 && entry.texture) total += bytes;
        if (entry.premultiplied) total += bytes;
    }
    return total + atlas_.madeBytes();
}

//------------------------------------------------------------------------------------------------
// Pictures
//------------------------------------------------------------------------------------------------

void TextureTable::decodeAll(std::vector<uint32_t>* broken) {
    compactAtlas();
    queue_.decodeAll();
    handOverBroken(broken);
}

size_t TextureTable::decodeSome(size_t bytes, std::vector<uint32_t>* broken) {
    compactAtlas();
    const size_t left = queue_.decodeSome(bytes);
    handOverBroken(broken);
    return left;
}

void TextureTable::handOverBroken(std::vector<uint32_t>* broken) {
    if (broken) broken->insert(broken->end(), broken_.begin(), broken_.end());
    broken_.clear();
}

Atlas::Rect TextureTable::slotRect(const Entry& entry, const Atlas::Slot& slot) {
    return Atlas::slotRect(slot, entry.width, entry.height);
}

void TextureTable::makeDecoded(const PendingPicture& picture, const PngDecode& job) {
    Entry& e = entries_[picture.id];
    e.pending = false;
    const Atlas::Slot& slot = picture.slot;
    if (!job.ok && slot.page >= 0) releaseSlot(slot.page, slotRect(e, slot));
    // The texture cache names a broken picture in its log line.
    if (!job.ok || !makePictureTexture(e, slot, job)) {
        e.broken = true;
        broken_.push_back(picture.id);
    }
}

bool TextureTable::makePictureTexture(Entry& entry, const Atlas::Slot& slot, const PngDecode& decoded) {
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

void TextureTable::keepDrawnPart(Entry& entry, const PngDecode::Part& part) {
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

const float* TextureTable::uvOnTexture(const Entry& entry, const SDL_Texture* drawn) {
    if (entry.page >= 0) return drawn == entry.texture ? entry.uv : nullptr;  // a copy is the picture alone
    return entry.cropped ? entry.cropUv : nullptr;                             // texture or its copy
}

bool TextureTable::quadOnTexture(const Entry& entry, const SDL_Texture* drawn, const DrawVertex in[4],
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

//------------------------------------------------------------------------------------------------
// Atlas pages
//------------------------------------------------------------------------------------------------

size_t TextureTable::makePage(int page) {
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

void TextureTable::releaseSlot(int page, const Atlas::Rect& rect) {
    if (!atlas_.release(page, rect) || static_cast<size_t>(page) >= pageTextures_.size()) return;
    if (SDL_Texture* texture = std::exchange(pageTextures_[static_cast<size_t>(page)], nullptr))
        SDL_DestroyTexture(texture);
}

bool TextureTable::putOnPage(Entry& entry, const Atlas::Slot& slot, const PngDecode& decoded) {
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

Atlas::Rect TextureTable::placeOnItsPage(const Entry& entry) {
    const int g = Atlas::kGutter;
    return {entry.x - g, entry.y - g, entry.width + 2 * g, entry.height + 2 * g};
}

void TextureTable::compactAtlas() {
    const std::vector<int> pages = atlas_.pagesToEmpty();
    if (!pages.empty()) decodeAgain(pages);
}

void TextureTable::decodeAgain(const std::vector<int>& pages) {
    // Their pictures are read and decoded again with the batch that follows, which places them
    // afresh, tallest first, on pages made to size. (Drawn page to page on the GPU instead, the
    // software rasteriser drew some later screens several times slower.)
    std::vector<uint32_t> moving;
    for (const auto& [id, e] : entries_) {
        if (e.page >= 0 && e.texture && std::find(pages.begin(), pages.end(), e.page) != pages.end())
            moving.push_back(id);
    }
    std::sort(moving.begin(), moving.end());
    for (const uint32_t id : moving) {
        Entry& e = entries_[id];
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

}  // namespace eng::sdl
