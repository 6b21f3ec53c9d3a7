// sdl_textures.h — every texture the SDL renderer holds, by the engine's texture id: pictures
// (queued when loaded, then on an atlas page or of their own), text, render targets, and the
// premultiplied copies drawing makes of pictures.
//
// The renderer draws with the entries it finds here. The table makes the pictures' textures as
// the decode queue hands them over, the atlas pages they go on, and lets go of every texture;
// the atlas (where pictures go) and the decode queue (when) are its own.
//
// Implements
//   [x] pictures: loadPicture() reads the file and its header only; each picture decoded gets
//       its texture here, in its slot on an atlas page (a texture per page, made when the atlas
//       first wants it, the picture copied in with its edge pixels around it) or one of its own;
//       linear filtering. One whose pixels turn out unreadable draws nothing and is reported
//       once (handed over by the next decode call)
//   [x] a picture of one colour too big for a page is kept as a texture of one texel
//   [x] of a picture too big for a page only the part that is not fully transparent is kept
//       (with kCropMargin transparent texels around it), on OpenGL, when that saves an eighth or
//       more; its quads are cut to that part (quadOnTexture), so it draws as the whole did
//   [x] compaction: before each batch is decoded, the pictures of the pages the atlas's plan
//       names are read from their files again and queued, so the batch puts them on fresh pages
//   [x] text and render targets filed under ids as they are made
//   [x] letting go of the framebuffer a texture drawn into is still attached to (OpenGL), so a
//       destroyed target's memory goes with it
//   [x] the pixel memory of every texture alive, pages and premultiplied copies included
//   [x] a lost device (a phone's GL context lost in the background): every native texture let
//       go while the ids stay, and every picture read from its file and queued again, so the
//       next decode makes its texture anew (on fresh pages); text and render targets are made
//       again by the renderer, which knows what they came from (replace())
// Lacks
//   [ ] textures of other pixel formats than ARGB8888
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "atlas.h"
#include "eng/draw_list.h"
#include "eng/math.h"
#include "sdl_decode_queue.h"
#include "sdl_png.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng::sdl {

class TextureTable {
public:
    // Transparent texels kept around the drawn part of a picture (keepDrawnPart).
    static constexpr int kCropMargin = 2;

    struct Entry {
        SDL_Texture* texture = nullptr;        // the page's texture for a picture on a page
        int width = 0, height = 0;
        bool target = false;
        std::string path;                     // picture file, "" for text and targets
        bool pending = false;                 // size known from the header, pixels not decoded yet
        bool broken = false;                  // its pixels could not be decoded: drawn as nothing
        SDL_Texture* premultiplied = nullptr;  // made by the renderer on first premultiplied draw
        bool premultipliedFailed = false;
        int page = -1;                        // atlas page, -1 for a texture of its own
        bool oneTexel = false;                // a picture of one colour, kept as one texel
        int x = 0, y = 0;                     // the picture's top-left pixel on its page
        float uv[4] = {0, 0, 1, 1};           // u0, v0, u1, v1 of the picture on its texture
        // A texture of its own may keep only the picture's drawn part (keepDrawnPart): its place
        // in the picture, and the picture's u0, v0, u1, v1 over it (beyond 0..1).
        bool cropped = false;
        int cropX = 0, cropY = 0, cropW = 0, cropH = 0;
        float cropUv[4] = {0, 0, 1, 1};
        // Texels of its texture of its own (or its premultiplied copy): one for one colour.
        int texelsWide() const { return oneTexel ? 1 : cropped ? cropW : width; }
        int texelsHigh() const { return oneTexel ? 1 : cropped ? cropH : height; }
    };

    TextureTable();
    ~TextureTable();
    TextureTable(const TextureTable&) = delete;
    TextureTable& operator=(const TextureTable&) = delete;

    // Starts on a native renderer (`driver`, SDL's name of it) whose largest texture is
    // maxWidth x maxHeight (0: no limit given).
    void start(SDL_Renderer* renderer, const std::string& driver, int maxWidth, int maxHeight);
    // Destroys every texture and forgets every id (before the native renderer goes).
    void clear();
    // Destroys every native texture but keeps every id, its size and what it came from (before a
    // native renderer whose device was lost goes); every entry is left without a texture.
    void releaseNative();
    // After start() on the new native renderer: every picture is read from its file again and
    // queued (one whose file is gone draws nothing from then on). Returns the ids of the text
    // and render target entries, which want a texture made again (replace()).
    std::vector<uint32_t> queueAgain();
    // Gives an entry without a texture (queueAgain) its new one.
    void replace(uint32_t id, SDL_Texture* texture);
    // Destroys every premultiplied copy (drawn into a target, lost with the targets); the
    // renderer makes each again on its next use.
    void releasePremultipliedCopies();
    // Calls fn with the id of every render target.
    template <class Fn>
    void forEachTarget(Fn fn) const {
        for (const auto& [id, entry] : entries_)
            if (entry.target) fn(id);
    }

    // A texture of the renderer's pixel format (null when it cannot be made).
    SDL_Texture* newTexture(int access, int width, int height);
    // Called after SDL made a texture (see the .cpp).
    void keepTexturingState(SDL_Texture* made);
    // Lets go of the framebuffer a texture drawn into is still attached to (OpenGL only).
    void releaseFramebuffer(SDL_Texture* drawnInto);

    // Files a texture made elsewhere (text, a render target) under a new id.
    uint32_t add(SDL_Texture* texture, int width, int height, bool target);
    // Reads a picture file's header and queues the picture; its id, or 0 when the file cannot be
    // read or is no picture (the texture cache names it).
    uint32_t loadPicture(const std::string& path, Size* pixelSize);
    // The entry filed under an id; null for an id not known.
    Entry* find(uint32_t id) {
        auto it = entries_.find(id);
        return it == entries_.end() ? nullptr : &it->second;
    }
    const Entry* find(uint32_t id) const {
        auto it = entries_.find(id);
        return it == entries_.end() ? nullptr : &it->second;
    }
    // Destroys a texture (a picture's place on its page goes back, the page with its last).
    void destroy(uint32_t id);

    // Decodes every queued picture; the pictures found broken since the last call are appended
    // to *broken (when given).
    void decodeAll(std::vector<uint32_t>* broken);
    // Decodes a slice of the queued pictures (DecodeQueue::decodeSome); pictures left queued.
    size_t decodeSome(size_t bytes, std::vector<uint32_t>* broken);
    // Decodes one queued picture now (it is about to be drawn).
    void decodeNow(uint32_t id) { queue_.decodeNow(id); }
    // Counts a frame presented (the atlas's compaction waits for the frames queued before).
    void framePresented() { atlas_.framePresented(); }

    // Textures alive (pictures not decoded yet among them), pictures queued, atlas pages made.
    size_t count() const { return entries_.size(); }
    size_t pending() const { return queue_.size(); }
    size_t atlasPages() const { return atlas_.madePages(); }
    // Pixel memory of every texture alive now, premultiplied copies included (4 bytes a pixel).
    size_t bytes() const;

    // Texture coordinates over a picture moved to where `uv` (u0, v0, u1, v1) puts the picture.
    static void moveOnto(DrawVertex& d, const float uv[4]) {
        d.u = uv[0] + d.u * (uv[2] - uv[0]);
        d.v = uv[1] + d.v * (uv[3] - uv[1]);
    }
    // How a command's texture coordinates over a picture map onto `drawn` (its page, or the
    // drawn part it keeps): u0, v0, u1, v1, or null when they stay as they are.
    static const float* uvOnTexture(const Entry& entry, const SDL_Texture* drawn);
    // One quad of a picture as it is drawn on `drawn`: coordinates moved onto its page, or the
    // quad cut to the part kept. False when nothing of the picture is under it.
    static bool quadOnTexture(const Entry& entry, const SDL_Texture* drawn, const DrawVertex in[4], DrawVertex out[4]);

private:
    // Files an entry under the next id.
    uint32_t addEntry(Entry entry);
    // Appends the pictures found broken since the last call to *broken (when given).
    void handOverBroken(std::vector<uint32_t>* broken);
    // Makes the texture of a picture the decode queue decoded (or notes it broken).
    void makeDecoded(const PendingPicture& picture, const PngDecode& job);
    // Makes the texture of a decoded picture: in its slot on an atlas page, or one of its own.
    // False when neither can be made (the entry is then broken).
    bool makePictureTexture(Entry& entry, const Atlas::Slot& slot, const PngDecode& decoded);
    // Copies a decoded picture into its slot; false when its page could not be made.
    bool putOnPage(Entry& entry, const Atlas::Slot& slot, const PngDecode& decoded);
    // Keeps only the drawn part of a picture with a texture of its own, when that saves enough.
    static void keepDrawnPart(Entry& entry, const PngDecode::Part& part);
    // Makes an atlas page that wants making, as tall as its pictures need; the bytes it took.
    size_t makePage(int page);
    // Gives a picture's place (gutter included) back to its page; the page goes with its last.
    void releaseSlot(int page, const Atlas::Rect& rect);
    // The place a picture's slot takes on its page, gutter included.
    static Atlas::Rect slotRect(const Entry& entry, const Atlas::Slot& slot);
    // The place a picture on a page takes there, gutter included.
    static Atlas::Rect placeOnItsPage(const Entry& entry);
    // Pictures of pages less than half full are decoded again onto fresh pages, once the atlas
    // says enough memory would come back.
    void compactAtlas();
    // Makes the pictures on these pages pending again (read from their files), so the next
    // batch decodes them onto fresh pages; a page goes with its last picture.
    void decodeAgain(const std::vector<int>& pages);

    SDL_Renderer* renderer_ = nullptr;
    bool unbindMade_ = false;  // keepTexturingState's work is wanted (SDL's "opengl" renderer)
    std::unordered_map<uint32_t, Entry> entries_;
    uint32_t nextId_ = 1;
    Atlas atlas_;
    std::vector<SDL_Texture*> pageTextures_;  // by atlas page, null for a page not made
    DecodeQueue queue_;
    std::vector<uint32_t> broken_;  // decoded as broken since a decode call last said so
    // GL entry points for releaseFramebuffer, found on OpenGL and OpenGL ES (null otherwise).
    struct GLFramebuffers;
    std::unique_ptr<GLFramebuffers> gl_;
};

}  // namespace eng::sdl
