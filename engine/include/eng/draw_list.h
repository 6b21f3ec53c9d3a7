// draw_list.h — what one drawing pass hands to the render backend.
//
// The engine walks the scene graph and appends textured triangles in target pixel coordinates
// (origin top-left for the screen; for render targets, rows bottom-up like a GL framebuffer).
// Consecutive quads with the same texture and blend mode share one command, so the backend makes
// one geometry call per command. A command's indices count from its own first vertex, so that
// call is handed only the command's vertices (a geometry call may look at every vertex it gets).
#pragma once

#include <cstdint>
#include <vector>

#include "eng/math.h"

namespace eng {

enum class BlendMode : uint8_t {
    Alpha,          // src alpha, one minus src alpha
    Additive,       // src alpha, one
    Premultiplied,  // one, one minus src alpha
};

struct DrawVertex {
    float x, y;     // target pixels
    float u, v;     // 0..1 over the texture, v = 0 at the texture's first row
    uint8_t r, g, b, a;
};

struct DrawCommand {
    uint32_t texture;  // backend texture id, 0 = untextured (solid colour)
    BlendMode blend;
    uint32_t firstIndex;
    uint32_t indexCount;
    uint32_t firstVertex;  // the command's indices are relative to this vertex
    uint32_t vertexCount;
};

class DrawList {
public:
    // Pixel size of the target and the design-to-target mapping (set by the director).
    void reset(float targetWidth, float targetHeight, const Affine& designToTarget);

    // Appends one quad; corners in design (world) coordinates, in the order bottom-left,
    // bottom-right, top-right, top-left, with their texture coordinates. A quad that cannot show
    // (fully transparent, or wholly beside the target) is left out.
    void addQuad(uint32_t texture, BlendMode blend, const Vec2 corners[4], const Vec2 uvs[4],
                 Color4B color);

    const std::vector<DrawVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    float targetWidth() const { return width_; }
    float targetHeight() const { return height_; }
    const Affine& designToTarget() const { return toTarget_; }
    size_t quadCount() const { return indices_.size() / 6; }

private:
    std::vector<DrawVertex> vertices_;
    std::vector<int> indices_;
    std::vector<DrawCommand> commands_;
    float width_ = 0, height_ = 0;
    Affine toTarget_;
};

}  // namespace eng
