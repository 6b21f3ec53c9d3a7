// sprite.h — textures, the texture cache and Sprite.
//
// Notes
//   A sprite made from an image file takes the image's pixel size as its content size.
//   Changing the image by file name keeps the content size of the first image (the new picture
//   is stretched over it). Images are loaded once through the texture cache and kept while
//   anything uses them; on a screen change the director keeps, of those nothing uses, only what
//   the screen left showed, within a budget, the least recently asked for going first: the
//   screen a player goes back to (the level screen between stages) is still there, and the
//   pictures it replaced, and those of screens long left, go. Loading reads the
//   file's header for its size; the pixels are decoded once a frame, after the scene switch and
//   its trim (so a new screen's pictures do not share memory with the old screen's), or when a
//   picture is first drawn. A missing or unreadable file logs one line naming it (once per
//   file) and yields an empty sprite that draws nothing; a file whose header reads but whose
//   pixels do not is logged when it is decoded and draws nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/fwd.h"
#include "eng/node.h"

namespace eng {

// A picture held by the render backend. Refcounted; the cache keeps one per file.
class Texture : public Ref {
public:
    // Wraps a backend texture id (0 = none) of the given pixel size.
    static Texture* create(uint32_t backendId, Size pixelSize, std::string fileName);
    uint32_t backendId() const { return id_; }
    Size pixelSize() const { return size_; }
    const std::string& fileName() const { return file_; }
    // Rows stored bottom-up (render-target pictures): a sprite of it shows upside down unless flipped.
    bool isBottomUp() const { return bottomUp_; }
    void setBottomUp(bool b) { bottomUp_ = b; }
    // Bytes of pixel memory this texture occupies (4 per pixel).
    size_t bytes() const { return static_cast<size_t>(size_.width) * static_cast<size_t>(size_.height) * 4; }

protected:
    Texture() = default;
    ~Texture() override;

private:
    friend class TextureCache;
    // Gives the backend texture back and keeps nothing (a picture that turned out broken).
    void dropBackendTexture();

    uint32_t id_ = 0;
    Size size_;
    std::string file_;
    bool bottomUp_ = false;
    uint64_t run_ = 0;  // the engine run that made it: only that run's backend may free the id
};

class TextureCache {
public:
    static TextureCache* get();
    // Loads a picture by resource name once; null (logged once) when it cannot be read.
    Texture* addImage(const std::string& fileName);
    // Already-loaded texture or null; never loads.
    Texture* findImage(const std::string& fileName) const;
    // Decodes the pictures loaded since the last call (the director calls it every frame, after
    // a scene switch and its trim). A picture that turns out broken is logged once, draws
    // nothing, and is not loaded again.
    void decodePendingImages();
    // Drops every texture no node uses any more.
    void removeUnusedTextures();
    // Drops this picture now if no node uses it any more (a choice the player just replaced);
    // asked for again, it is loaded and decoded again.
    void removeTextureIfUnused(const std::string& fileName);
    // Notes the pictures in use now as the ones the running screen shows (the director calls it
    // on a screen change, before the old screen goes).
    void noteShownTextures();
    // Drops textures no node uses: those the screen just left did not show at the last
    // noteShownTextures() (its replaced pictures, older screens' leftovers), then the least
    // recently asked for first until those left unused take at most keptUnusedBytes() (the
    // director calls it on every screen change).
    void trimUnusedTextures();
    // Loads, ahead of the screen about to come, the pictures it will show: unused pictures kept
    // for the way back to an earlier screen go first (those listed stay, and those the running
    // screen asked for), then the listed ones are loaded, and decodePendingImages() decodes
    // about kAheadBytesPerFrame of pixels a frame until none is left or the next screen change.
    // That change decodes what is left at once, and trims those the new screen did not take as
    // it trims any unused picture.
    // WayBack::Keep keeps the way-back pictures: for the screens a player can switch to at
    // once from the running one (no wait to load them in), which are mostly those it came
    // from. Pictures loaded ahead count as not asked for by the running screen until a build
    // asks for them: the next loadAhead() drops them with the way-back ones.
    void loadAhead(const std::vector<std::string>& fileNames, WayBack wayBack = WayBack::Drop);
    // While the level screen counts a second down to a stage, the makeup stage's pictures (some
    // 14 MiB the level screen does not share) take 17 of its 60 frames; the SDL backend decodes
    // them on threads of their own, and a frame's share costs it 1 to 5 ms on a desktop, 11 at
    // most (a new atlas page, or a big picture not decoded yet).
    static constexpr size_t kAheadBytesPerFrame = size_t{1} << 20;
    // Names of every cached picture, sorted.
    std::vector<std::string> imageNames() const;
    void setKeptUnusedBytes(size_t bytes) { keptUnusedBytes_ = bytes; }
    size_t keptUnusedBytes() const { return keptUnusedBytes_; }
    // Default budget of pictures kept unused: the level screen every stage returns to (4.5 MB)
    // and the main menu the level screen returns to, not a whole stage (12 to 25 MB): a stage is
    // rarely seen twice in a row. 5 MiB took 4 to 10 MB off the scripted run's peak, but a
    // return to the main menu then decoded it again, 17 ms instead of 7.
    static constexpr size_t kDefaultKeptUnusedBytes = size_t{8} << 20;
    void removeAll();
    size_t textureCount() const;
    // Pixel memory of every cached texture.
    size_t bytesInUse() const;

private:
    struct Cached {
        Texture* texture = nullptr;
        uint64_t lastAsked = 0;  // the cache's clock when addImage last handed it out
        uint64_t shownAt = 0;    // the noteShownTextures() call that last found it in use
        bool aheadOnly = false;  // loaded ahead, and not asked for by a build since
    };
    // Drops the unused textures `drop` says so of.
    void dropUnusedWhere(const std::function<bool(const std::string&, const Cached&)>& drop);
    std::unordered_map<std::string, Cached> textures_;
    std::unordered_map<std::string, bool> failed_;
    uint64_t clock_ = 0;
    uint64_t shownNotes_ = 0;  // noteShownTextures() calls so far
    uint64_t screenCameAt_ = 0;  // the cache's clock at the last screen change
    bool loadingAhead_ = false;  // since loadAhead(), until all are decoded or the screen changes
    std::vector<uint32_t> broken_;  // reused by decodePendingImages()
    size_t keptUnusedBytes_ = kDefaultKeptUnusedBytes;
};

class Sprite : public Node {
public:
    // From a resource picture; an empty sprite (never null) when the file is missing.
    static Sprite* create(const std::string& fileName);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* create();

    const char* kind() const override { return "Sprite"; }
    std::string dumpName() const override { return fileName_.empty() ? "-" : fileName_; }

    // Changes the picture by file name, keeping the content size of the first picture.
    void setTexture(const std::string& fileName);
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_; }
    // File name of the picture shown now ("" for a texture without a file).
    const std::string& getFileName() const { return fileName_; }

    void setFlippedX(bool f);
    void setFlippedY(bool f);
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    // Tint multiplied into the picture.
    void setColor(Color3B c);
    Color3B getColor() const { return color_; }
    // Additive blending (for glows); normal alpha blending by default.
    void setAdditive(bool on);

    void draw(DrawList& list, const Affine& worldTransform, float parentOpacity) override;

protected:
    Sprite() = default;
    ~Sprite() override;
    bool initWithFile(const std::string& fileName);
    bool initWithTexture(Texture* texture);

private:
    Texture* texture_ = nullptr;
    std::string fileName_;
    bool flipX_ = false;
    bool flipY_ = false;
    bool additive_ = false;
    Color3B color_;
};

}  // namespace eng
