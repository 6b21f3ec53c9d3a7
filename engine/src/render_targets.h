// render_targets.h — pictures drawn off screen and their saves as PNG files.
//
// Notes
//   RenderTarget (eng/director.h) draws at once; saving is queued here and written during the
//   next drawing pass, after the screen is drawn, so the picture is whole. The director owns
//   one TargetSaves, which also keeps what became of the last save under each name (so a run
//   knows its own pictures from files an earlier run left). A save that fails leaves no older
//   picture under its name where the folder lets it.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "eng/math.h"

namespace eng {
class RenderBackend;
class Texture;
enum class PictureSave;  // eng/director.h
}  // namespace eng

namespace eng::internal {

// Design space onto a target of w x h pixels; the screen has its origin top-left, a render
// target keeps GL's bottom-up rows.
Affine designToTarget(Size design, float w, float h, bool bottomUp);

class TargetSaves {
public:
    ~TargetSaves();
    // Queues writing `texture` to `fileName` in the writable directory; the texture is retained
    // until then. A name that could leave that directory, or no texture, is refused with a log
    // line.
    void queue(Texture* texture, const std::string& fileName);
    // Writes every queued picture through `backend`.
    void runPending(RenderBackend& backend);
    // The last save asked for under `fileName`.
    PictureSave last(const std::string& fileName) const;
    // Drops what is queued and what became of earlier saves (shutdown).
    void clear();

private:
    struct Save {
        Texture* texture;
        std::string fileName;
    };
    std::vector<Save> saves_;
    std::unordered_map<std::string, PictureSave> last_;
};

}  // namespace eng::internal
