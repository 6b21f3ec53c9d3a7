// draw_list.cpp — quads in target pixels, batched by texture and blend mode.
#include "eng/draw_list.h"

#include <algorithm>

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
    Vec2 p[4];
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        p[i] = toTarget_.apply(corners[i]);
        minX = i ? std::min(minX, p[i].x) : p[i].x;
        maxX = i ? std::max(maxX, p[i].x) : p[i].x;
        minY = i ? std::min(minY, p[i].y) : p[i].y;
        maxY = i ? std::max(maxY, p[i].y) : p[i].y;
    }
    // Nothing to see either: a quad wholly beside the target (the game parks nodes far off
    // screen). One that merely touches an edge is kept.
    if (width_ > 0 && height_ > 0 && (maxX < 0 || minX > width_ || maxY < 0 || minY > height_)) return;
    const uint32_t vertex = static_cast<uint32_t>(vertices_.size());
    for (int i = 0; i < 4; ++i) {
        vertices_.push_back({p[i].x, p[i].y, uvs[i].x, uvs[i].y, color.r, color.g, color.b, color.a});
    }
    if (commands_.empty() || commands_.back().texture != texture || commands_.back().blend != blend) {
        commands_.push_back({texture, blend, static_cast<uint32_t>(indices_.size()), 0, vertex, 0});
    }
    DrawCommand& cmd = commands_.back();
    const int base = static_cast<int>(vertex - cmd.firstVertex);
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    cmd.indexCount += 6;
    cmd.vertexCount += 4;
}

}  // namespace eng
