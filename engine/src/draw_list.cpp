// draw_list.cpp — quads in target pixels, batched by texture and blend mode.
#include "eng/draw_list.h"

namespace eng {

void DrawList::reset(float targetWidth, float targetHeight, const Affine& designToTarget) {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    width_ = targetWidth;
    height_ = targetHeight;
    toTarget_ = designToTarget;
}

void DrawList::addQuad(uint32_t texture, BlendMode blend, const Vec2 corners[4], const Vec2 uvs[4], Color4B color) {
    // Nothing to see: with these blend modes a fully transparent quad leaves the target as it was.
    if (color.a == 0 && blend != BlendMode::Premultiplied) return;
    const int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = toTarget_.apply(corners[i]);
        vertices_.push_back({p.x, p.y, uvs[i].x, uvs[i].y, color.r, color.g, color.b, color.a});
    }
    const uint32_t first = static_cast<uint32_t>(indices_.size());
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    if (!commands_.empty() && commands_.back().texture == texture && commands_.back().blend == blend) {
        commands_.back().indexCount += 6;
    } else {
        commands_.push_back({texture, blend, first, 6});
    }
}

}  // namespace eng
