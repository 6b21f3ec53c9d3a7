// label.cpp — one line of text rendered by the backend into a texture.
//
// The texture is rendered again only when the text, or its colour, changes; the content size
// follows the rendered size at once, so layout code can read it right after creating the label.
#include "eng/backend.h"
#include "eng/draw_list.h"
#include "eng/engine.h"
#include "eng/label.h"
#include "eng/log.h"
#include "eng/sprite.h"
#include "internal.h"

namespace eng {

Label* Label::create(const std::string& text, const std::string& fontFile, float pointSize) {
    Label* l = new Label();
    if (!l->init()) {
        l->release();
        return nullptr;
    }
    l->text_ = text;
    l->font_ = fontFile;
    l->pointSize_ = pointSize;
    l->setAnchorPoint(Vec2(0.5f, 0.5f));
    l->refreshTexture();
    l->autorelease();
    return l;
}

Label::~Label() {
    if (texture_) texture_->release();
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    dirty_ = true;
    refreshTexture();
}

void Label::setColor(Color3B c) {
    if (c == color_) return;
    color_ = c;
    dirty_ = true;
    refreshTexture();
}

void Label::refreshTexture() {
    internal::drawnChanged();
    if (texture_) {
        texture_->release();
        texture_ = nullptr;
    }
    dirty_ = false;
    RenderBackend* backend = renderBackend();
    if (text_.empty() || !backend) {
        setContentSize(Size());
        return;
    }
    Size size;
    const uint32_t id = backend->renderText(resourcePath(font_), pointSize_, text_, color_, &size);
    if (id == 0) {
        if (internal::firstFailure("font:" + font_)) logTag("eng", "cannot load font: %s", font_.c_str());
        setContentSize(Size());
        return;
    }
    texture_ = Texture::create(id, size, std::string());
    texture_->retain();
    setContentSize(size);
}

void Label::draw(DrawList& list, const Affine& world, float parentOpacity) {
    if (dirty_) refreshTexture();
    if (!texture_) return;
    const Size s = getContentSize();
    const Vec2 corners[4] = {world.apply({0, 0}), world.apply({s.width, 0}), world.apply({s.width, s.height}),
                             world.apply({0, s.height})};
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // The colour is already in the rendered text; only opacity is applied here.
    const Color4B c{255, 255, 255, internal::drawAlpha(getOpacity(), parentOpacity)};
    list.addQuad(texture_->backendId(), BlendMode::Alpha, corners, uvs, c);
}

}  // namespace eng
