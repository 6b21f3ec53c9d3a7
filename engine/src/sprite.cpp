// sprite.cpp — textures, the texture cache and Sprite.
//
// Notes
//   A texture remembers which engine run made it: a texture that outlives stopEngine must not
//   free an id in the next run's backend.
//   A picture that cannot be loaded is remembered as failed, so it is logged once per file and
//   not retried every frame by frame animations.
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "eng/backend.h"
#include "eng/draw_list.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "eng/sprite.h"
#include "internal.h"

namespace eng {

//------------------------------------------------------------------------------------------------
// State
//------------------------------------------------------------------------------------------------
namespace {
TextureCache* gCache = nullptr;
}  // namespace

//------------------------------------------------------------------------------------------------
// Texture
//------------------------------------------------------------------------------------------------
Texture* Texture::create(uint32_t backendId, Size pixelSize, std::string fileName) {
    Texture* t = new Texture();
    t->id_ = backendId;
    t->size_ = pixelSize;
    t->file_ = std::move(fileName);
    t->run_ = internal::engineGeneration();
    t->autorelease();
    return t;
}

Texture::~Texture() { dropBackendTexture(); }

void Texture::dropBackendTexture() {
    const bool sameRun = run_ == internal::engineGeneration();
    if (id_ != 0 && sameRun && isEngineRunning() && renderBackend()) renderBackend()->destroyTexture(id_);
    id_ = 0;
}

//------------------------------------------------------------------------------------------------
// TextureCache
//------------------------------------------------------------------------------------------------
void internal::createTextureCache() {
    if (!gCache) gCache = new TextureCache();
}

void internal::destroyTextureCache() {
    if (!gCache) return;
    gCache->removeAll();
    delete gCache;
    gCache = nullptr;
}

TextureCache* TextureCache::get() { return gCache; }

Texture* TextureCache::addImage(const std::string& fileName) {
    if (auto it = textures_.find(fileName); it != textures_.end()) {
        it->second.lastAsked = ++clock_;
        it->second.aheadOnly = false;
        return it->second.texture;
    }
    if (failed_.count(fileName)) return nullptr;
    RenderBackend* backend = renderBackend();
    Size size;
    const uint32_t id = backend && !fileName.empty() ? backend->loadTexture(resourcePath(fileName), &size) : 0;
    if (id == 0) {
        failed_[fileName] = true;
        logTag("eng", "cannot load image: %s", fileName.c_str());
        return nullptr;
    }
    Texture* t = Texture::create(id, size, fileName);
    t->retain();
    textures_[fileName] = Cached{t, ++clock_};
    return t;
}

void TextureCache::decodePendingImages() {
    RenderBackend* backend = renderBackend();
    if (!backend) return;
    broken_.clear();
    if (loadingAhead_) {
        // Once they are all decoded, pictures asked for later are decoded whole again.
        loadingAhead_ = backend->decodeSomePendingTextures(kAheadBytesPerFrame, &broken_) > 0;
    } else {
        backend->decodePendingTextures(&broken_);
    }
    for (const uint32_t id : broken_) {
        auto it = std::find_if(textures_.begin(), textures_.end(),
                               [id](const auto& entry) { return entry.second.texture->backendId() == id; });
        if (it == textures_.end()) continue;
        const std::string name = it->first;
        // Sprites that hold it keep their size and draw nothing, as a sprite of a missing file
        // does, from the next frame on.
        it->second.texture->dropBackendTexture();
        internal::drawnChanged();
        it->second.texture->release();
        textures_.erase(it);
        failed_[name] = true;
        logTag("eng", "cannot load image: %s", name.c_str());
    }
}

Texture* TextureCache::findImage(const std::string& fileName) const {
    auto it = textures_.find(fileName);
    return it == textures_.end() ? nullptr : it->second.texture;
}

void TextureCache::removeUnusedTextures() {
    dropUnusedWhere([](const std::string&, const Cached&) { return true; });
}

void TextureCache::removeTextureIfUnused(const std::string& fileName) {
    auto it = textures_.find(fileName);
    if (it == textures_.end() || it->second.texture->referenceCount() != 1) return;
    it->second.texture->release();
    textures_.erase(it);
}

void TextureCache::dropUnusedWhere(const std::function<bool(const std::string&, const Cached&)>& drop) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.texture->referenceCount() == 1 && drop(it->first, it->second)) {
            it->second.texture->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::noteShownTextures() {
    ++shownNotes_;
    for (auto& [name, c] : textures_) {
        if (c.texture->referenceCount() > 1) c.shownAt = shownNotes_;
    }
}

void TextureCache::loadAhead(const std::vector<std::string>& fileNames, WayBack wayBack) {
    // The way-back pictures of screens before would otherwise share the memory with the next
    // screen's until the switch. Those the running screen asked for stay (frames of its
    // animations come round again).
    if (wayBack == WayBack::Drop) {
        dropUnusedWhere([&](const std::string& name, const Cached& c) {
            return (c.lastAsked <= screenCameAt_ || c.aheadOnly) &&
                   std::find(fileNames.begin(), fileNames.end(), name) == fileNames.end();
        });
    }
    loadingAhead_ = true;
    for (const std::string& name : fileNames) {
        auto it = textures_.find(name);
        const bool askedHere = it != textures_.end() && it->second.lastAsked > screenCameAt_ && !it->second.aheadOnly;
        if (addImage(name)) textures_[name].aheadOnly = !askedHere;
    }
}

std::vector<std::string> TextureCache::imageNames() const {
    std::vector<std::string> names;
    names.reserve(textures_.size());
    for (const auto& [name, c] : textures_) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

void TextureCache::trimUnusedTextures() {
    loadingAhead_ = false;
    screenCameAt_ = clock_;
    // Unused ones the screen just left showed, most recently asked for first: kept while they
    // fit the budget, for the way back. Every other unused one goes.
    std::vector<std::pair<uint64_t, std::string>> unused;
    for (auto it = textures_.begin(); it != textures_.end();) {
        const Cached& c = it->second;
        if (c.texture->referenceCount() == 1 && c.shownAt != shownNotes_) {
            c.texture->release();
            it = textures_.erase(it);
            continue;
        }
        if (c.texture->referenceCount() == 1) unused.emplace_back(c.lastAsked, it->first);
        ++it;
    }
    std::sort(unused.begin(), unused.end(), std::greater<>());
    size_t kept = 0;
    for (const auto& [asked, name] : unused) {
        auto it = textures_.find(name);
        const size_t bytes = it->second.texture->bytes();
        if (kept + bytes <= keptUnusedBytes_) {
            kept += bytes;
            continue;
        }
        it->second.texture->release();
        textures_.erase(it);
    }
}

void TextureCache::removeAll() {
    loadingAhead_ = false;
    auto old = std::move(textures_);
    textures_.clear();
    for (auto& [name, c] : old) c.texture->release();
    failed_.clear();
}

size_t TextureCache::textureCount() const { return textures_.size(); }

size_t TextureCache::bytesInUse() const {
    size_t total = 0;
    for (const auto& [name, c] : textures_) total += c.texture->bytes();
    return total;
}

//------------------------------------------------------------------------------------------------
// Sprite
//------------------------------------------------------------------------------------------------
Sprite* Sprite::create(const std::string& fileName) {
    Sprite* s = new Sprite();
    if (!s->initWithFile(fileName)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* s = new Sprite();
    if (!s->initWithTexture(texture)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::create() { return createWithTexture(nullptr); }

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

bool Sprite::initWithFile(const std::string& fileName) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // A missing picture still makes a sprite: the caller never checks and the file name stays
    // visible in dumps.
    setTexture(fileName);
    return true;
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTexture(texture);
    return true;
}

void Sprite::setTexture(const std::string& fileName) {
    TextureCache* cache = TextureCache::get();
    Texture* t = cache ? cache->addImage(fileName) : nullptr;
    if (!cache) logTag("eng", "cannot load image: %s", fileName.c_str());
    setTexture(t);
    fileName_ = fileName;
}

void Sprite::setTexture(Texture* texture) {
    if (texture != texture_) internal::drawnChanged();
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    fileName_ = texture ? texture->fileName() : std::string();
    // The first picture decides the size; later ones are stretched over it.
    const Size s = getContentSize();
    if (texture && s.width == 0 && s.height == 0) setContentSize(texture->pixelSize());
}

void Sprite::setFlippedX(bool f) {
    if (f == flipX_) return;
    flipX_ = f;
    internal::drawnChanged();
}

void Sprite::setFlippedY(bool f) {
    if (f == flipY_) return;
    flipY_ = f;
    internal::drawnChanged();
}

void Sprite::setColor(Color3B c) {
    if (c == color_) return;
    color_ = c;
    internal::drawnChanged();
}

void Sprite::setAdditive(bool on) {
    if (on == additive_) return;
    additive_ = on;
    internal::drawnChanged();
}

void Sprite::draw(DrawList& list, const Affine& world, float parentOpacity) {
    if (!texture_ || texture_->backendId() == 0) return;
    const Size s = getContentSize();
    if (s.width <= 0 || s.height <= 0) return;
    const Vec2 corners[4] = {world.apply({0, 0}), world.apply({s.width, 0}), world.apply({s.width, s.height}),
                             world.apply({0, s.height})};
    // v = 0 is the texture's first row: the top of a picture, the bottom of a render target
    // (which therefore shows upside down unless flipped, as on GL).
    float u0 = 0, u1 = 1, vTop = 0, vBottom = 1;
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(vTop, vBottom);
    const Vec2 uvs[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    const Color4B c{color_.r, color_.g, color_.b, internal::drawAlpha(getOpacity(), parentOpacity)};
    list.addQuad(texture_->backendId(), additive_ ? BlendMode::Additive : BlendMode::Alpha, corners, uvs, c);
}

}  // namespace eng
