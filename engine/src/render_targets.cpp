// render_targets.cpp — render targets, and the queue of their saves (see render_targets.h).
#include "render_targets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "eng/backend.h"
#include "eng/director.h"
#include "eng/draw_list.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "internal.h"

namespace eng {

//------------------------------------------------------------------------------------------------
// Helpers
//------------------------------------------------------------------------------------------------
namespace {
// A relative path with no ".." component: it cannot leave the folder it is joined to.
bool isPlainRelativePath(const std::string& name) {
    // Both an empty name and an absolute one are refused here, before the name is split at its
    // slashes.
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: for "a/" the second pass starts
    // at 2, the size, finds an empty last part and refuses the name. "a/b" passes, and so does
    // "a//b", whose empty part is not the last.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part == ".." || (part.empty() && end == name.size())) return false;
        start = end + 1;
    }
    return true;
}
}  // namespace

// Bottom-up keeps y growing the way it does in design space; otherwise y is mirrored and shifted
// by h. With a design height of 320 and h of 640, sy is 2, so y = 0 lands on row 640 and y = 320
// on row 0. A design side that is not positive gets scale 1 instead of a division by zero.
Affine internal::designToTarget(Size design, float w, float h, bool bottomUp) {
    const float sx = design.width > 0 ? w / design.width : 1.0f;
    const float sy = design.height > 0 ? h / design.height : 1.0f;
    return bottomUp ? Affine{sx, 0, 0, sy, 0, 0} : Affine{sx, 0, 0, -sy, 0, h};
}

//------------------------------------------------------------------------------------------------
// RenderTarget
//------------------------------------------------------------------------------------------------
std::unique_ptr<RenderTarget> RenderTarget::create(int width, int height) {
    std::unique_ptr<RenderTarget> rt(new RenderTarget());
    rt->width_ = std::max(0, width);
    rt->height_ = std::max(0, height);
    RenderBackend* backend = renderBackend();
    // The backend is asked only for a size positive on both sides; id 0 stands for "no target",
    // whether it was not asked or could not make one.
    const uint32_t id = backend && width > 0 && height > 0 ? backend->createRenderTarget(width, height) : 0;
    if (id == 0) {
        // The caller never checks; an empty target renders and saves nothing.
        logTag("eng", "cannot create a render target of %dx%d", width, height);
        // The result is not null even on failure. Its texture_ stays null, which is what render(),
        // getSprite() and the save queue test for.
        return rt;
    }
    rt->texture_ = Texture::create(id, Size(static_cast<float>(width), static_cast<float>(height)), std::string());
    rt->texture_->setBottomUp(true);
    // This reference belongs to the target and is given back by the destructor. A queued save
    // takes its own, so the target may go away before its picture is written.
    rt->texture_->retain();
    return rt;
}

RenderTarget::~RenderTarget() {
    if (texture_) texture_->release();
}

void RenderTarget::render(Node* node) {
    RenderBackend* backend = renderBackend();
    if (!texture_ || !node || !backend) return;
    const Size design = Director::get() ? Director::get()->getWinSize() : Size();
    DrawList list;
    list.reset(static_cast<float>(width_), static_cast<float>(height_),
               internal::designToTarget(design, static_cast<float>(width_), static_cast<float>(height_), true));
    // Drawn where it stands on screen, so the picture matches what the player sees.
    const Affine parent = node->getParent() ? node->getParent()->getNodeToWorldTransform() : Affine::identity();
    node->visit(list, parent, 1.0f);
    backend->drawList(list, texture_->backendId(), true);
    // A sprite of the target shows the new picture.
    internal::drawnChanged();
}

// What is queued is the texture, not a copy of its pixels, so a render() made before the queue
// runs shows up in the saved file. A null texture_ is passed on too, and the queue records it as a
// failed save.
void RenderTarget::saveToFile(const std::string& fileName) { internal::queueTargetSave(texture_, fileName); }

PictureSave RenderTarget::lastSave(const std::string& fileName) {
    const internal::TargetSaves* saves = internal::targetSaves();
    return saves ? saves->last(fileName) : PictureSave::None;
}

void internal::discardUnsavedPicture(const std::string& path, const std::string& error) {
    // A reader of the file (the host sharing the photo) would take an older picture for the one
    // that failed: no picture is better than the wrong one.
    std::error_code ec;
    const char* older = "";
    if (std::filesystem::exists(path, ec)) {
        // Removing a file needs rights on its folder, while emptying it needs rights on the file
        // alone, so truncation is the second try. Opening the stream with trunc already empties
        // the file; nothing has to be written.
        if (std::filesystem::remove(path, ec)) {
            older = "; the older picture under that name is removed";
        } else if (std::ofstream(path, std::ios::binary | std::ios::trunc)) {
            older = "; the older picture under that name is emptied";  // a folder we cannot change
        } else {
            older = "; the older picture under that name could not be removed";
        }
    }
    logTag("eng", "cannot save picture %s: %s%s", path.c_str(), error.empty() ? "write failed" : error.c_str(),
           older);
}

Sprite* RenderTarget::getSprite() const {
    if (!texture_) return Sprite::create();
    Sprite* s = Sprite::createWithTexture(texture_);
    s->setFlippedY(true);
    return s;
}

//------------------------------------------------------------------------------------------------
// Pending saves
//------------------------------------------------------------------------------------------------
internal::TargetSaves::~TargetSaves() { clear(); }

void internal::TargetSaves::queue(Texture* texture, const std::string& fileName) {
    if (!texture) {
        logTag("eng", "cannot save picture: %s (no render target)", fileName.c_str());
        // Refusals are recorded as well, so lastSave() does not go on reporting an earlier success
        // under this name.
        last_[fileName] = PictureSave::Failed;
        return;
    }
    // The picture goes into the writable folder and nowhere else.
    if (!isPlainRelativePath(fileName)) {
        logTag("eng", "cannot save picture: bad file name \"%s\"", fileName.c_str());
        last_[fileName] = PictureSave::Failed;
        return;
    }
    // Balanced by the release in runPending() after the write, or in clear() if the save is
    // dropped.
    texture->retain();
    // Names are not merged: two saves under one name are both carried out in order, so the later
    // one decides the file and the recorded result.
    saves_.push_back({texture, fileName});
    last_[fileName] = PictureSave::Queued;
}

void internal::TargetSaves::runPending(RenderBackend& backend) {
    std::vector<Save> saves;
    // Taking the whole list first keeps the loop valid if something it calls, such as a trace
    // sink, queues another save; that one waits for the next run.
    saves.swap(saves_);
    for (Save& s : saves) {
        const std::string path = writableDir() + "/" + s.fileName;
        std::string error;
        const bool written = backend.saveRenderTarget(s.texture->backendId(), path, &error);
        if (written)
            trace("save " + s.fileName);
        else
            discardUnsavedPicture(path, error);
        last_[s.fileName] = written ? PictureSave::Written : PictureSave::Failed;
        // This may drop the last reference, so it comes after the backend has used the texture's
        // id.
        s.texture->release();
    }
}

PictureSave internal::TargetSaves::last(const std::string& fileName) const {
    const auto it = last_.find(fileName);
    return it == last_.end() ? PictureSave::None : it->second;
}

// Queued pictures are dropped unwritten, and last() answers None for their names afterwards.
// Running it again from the destructor is harmless, as the lists are then empty.
void internal::TargetSaves::clear() {
    for (Save& s : saves_) s.texture->release();
    saves_.clear();
    last_.clear();
}

void internal::queueTargetSave(Texture* texture, const std::string& fileName) {
    // With no queue the request is dropped without a record, and lastSave() answers None.
    if (TargetSaves* saves = targetSaves()) saves->queue(texture, fileName);
}

}  // namespace eng
