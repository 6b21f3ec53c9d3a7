// render_targets.h — pictures drawn off screen and their saves as PNG files.
//
// Notes
//   RenderTarget (eng/director.h) draws at once; saving is queued here and written during the
//   next drawing pass, after the screen is drawn, so the picture is whole. The director owns
//   one TargetSaves. A save that fails leaves no older picture under its name.
#pragma once

#include <string>
#include <vector>

#include "eng/math.h"

namespace eng {
class RenderBackend;
class Texture;
}  // namespace eng

namespace eng::internal {

// Design space onto a target of w x h pixels; the screen has its origin top-left, a render
// target keeps GL's bottom-up rows.
Affine designToTarget(Size design, float w, float h, bool bottomUp);

class TargetSaves {
public:
    ~TargetSaves();
    // Queues writing `texture` to `fileName` in the writable directory; the texture is retained
    // until then. A name that could leave that directory is refused with a log line.
    void queue(Texture* texture, const std::string& fileName);
    // Writes every queued picture through `backend`.
    void runPending(RenderBackend& backend);
    // Drops what is queued (shutdown).
    void clear();

private:
    struct Save {
        Texture* texture;
        std::string fileName;
    };
    std::vector<Save> saves_;
};

}  // namespace eng::internal
