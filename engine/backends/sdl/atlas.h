// atlas.h — where small pictures go on shared atlas pages, and when a page is worth emptying.
//
// Plain C++ (no SDL, no GPU): the renderer's texture table (sdl_textures) makes a texture for
// each page the atlas says is wanted, copies pictures into the slots it is given, and decodes
// again the pictures of the pages the compaction plan names.
//
// Implements
//   [x] pages kPageSize wide (or the widest texture the GPU takes), each made as tall as the
//       pictures placed on it by then need, in steps of kRowStep rows (up to its width); a page
//       never grows, later pictures take its free space or another page
//   [x] pictures up to kMaxSide a side, each with kGutter rows and columns around it (for its
//       edge pixels repeated, so linear filtering never reaches a neighbour)
//   [x] placing: first the space a picture that went left behind, best fit (what is left beside
//       and below goes back, the longer side whole); then the highest place under a page's
//       skyline, the leftmost of such places; then a new page. A batch is placed tallest first
//   [x] a page goes with its last picture, and starts over whole
//   [x] the compaction plan: kCompactAfterFrames presents after a picture left a page that
//       stays, the made pages less than half full, when emptying them gives back kCompactBytes
//       or more
// Lacks
//   [ ] merging freed space: two neighbouring holes stay two
//   [ ] moving pictures itself: the texture table decodes the pictures of an emptied page again
#pragma once

#include <cstddef>
#include <vector>

namespace eng::sdl {

class Atlas {
public:
    //--------------------------------------------------------------------------------------------
    // Constants
    //--------------------------------------------------------------------------------------------
    // Page width, and the most rows a page has.
    static constexpr int kPageSize = 2048;
    // Pages are made in steps of this many rows. (Growing a page meant drawing into a new one,
    // and SDL's OpenGL renderer keeps the last texture drawn into at each size attached, so
    // every page left behind by growing kept its memory.)
    static constexpr int kRowStep = 128;
    // Pictures up to this size a side share pages.
    static constexpr int kMaxSide = 512;
    // Rows and columns of repeated edge pixels around each picture on a page.
    static constexpr int kGutter = 2;
    // Pages less than half full are emptied (their pictures decoded again onto fresh pages made
    // to size) once that gives back at least this much: a screen change leaves pages held by the
    // few pictures that stay (the level screen's, the ones the next screen shares), and new
    // pictures fill holes only of their own size.
    static constexpr size_t kCompactBytes = size_t{4} << 20;
    // Presents after a picture leaves a page before the plan is made: by then the GL driver has
    // drawn the frames queued before and let go of the textures they used.
    static constexpr int kCompactAfterFrames = 20;

    //--------------------------------------------------------------------------------------------
    // Types
    //--------------------------------------------------------------------------------------------
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    // Where a picture goes: the top-left of its place on a page (page -1: a texture of its own),
    // and the gutter it is decoded with.
    struct Slot {
        int page = -1, x = 0, y = 0;
        int gutter = 0;
    };
    // A picture's pixel size.
    struct Picture {
        int width = 0, height = 0;
    };

    //--------------------------------------------------------------------------------------------
    // Functions
    //--------------------------------------------------------------------------------------------
    explicit Atlas(int pageSize = kPageSize);
    // Forgets every page and starts over with pages `pageSize` wide and tall at most (no more
    // than kPageSize).
    void reset(int pageSize);
    int pageSize() const { return pageSize_; }

    // The place a picture of this size takes in its slot, gutter included.
    static Rect slotRect(const Slot& slot, int width, int height);
    // Places a batch of pictures, tallest first, onto the pages there are, then onto new pages;
    // a slot for each, in the order given. Pictures larger than kMaxSide get a slot of their own
    // (page -1, no gutter); those no page has room for, page -1 with the gutter.
    std::vector<Slot> placeBatch(const std::vector<Picture>& pictures);
    // Gives a picture's place (from slotRect) back to its page. True when that was the page's
    // last picture: the page is gone, and with it its texture.
    bool release(int page, const Rect& place);

    // Pages there are, made or not (page numbers are below this).
    size_t pageCount() const { return pages_.size(); }
    // True when pictures are placed on a page that is not made yet.
    bool wantsMaking(int page) const;
    // The rows a page wanting to be made is made with.
    int rowsToMake(int page) const;
    // Notes that a page's texture was made `rows` tall.
    void made(int page, int rows);
    bool isMade(int page) const { return pages_[static_cast<size_t>(page)].height > 0; }
    // Rows of a made page (0 for one not made).
    int pageHeight(int page) const { return pages_[static_cast<size_t>(page)].height; }
    // Pages made, and the pixel memory of their textures (4 bytes a pixel).
    size_t madePages() const;
    size_t madeBytes() const;
    // Where a w x h picture whose top-left pixel is at x, y of a made page lies on it, in
    // texture coordinates: u0, v0, u1, v1.
    void uvOnPage(int page, int x, int y, int w, int h, float uv[4]) const;

    // Counts a frame presented (for the compaction plan).
    void framePresented();
    // The made pages to empty now (ascending), or none: not kCompactAfterFrames presents since a
    // picture left a page that stays, or too little would come back. Asking starts the wait
    // over.
    std::vector<int> pagesToEmpty();

private:
    // A run of columns of a page filled down to row y: a page's skyline is these, left to right.
    struct Span {
        int x = 0, y = 0, w = 0;
    };
    struct Page {
        int height = 0;            // rows its texture has, 0 while not made
        int needed = 0;            // rows the pictures placed on it reach
        std::vector<Span> skyline;  // starts whole, at row 0
        int pictures = 0;
        size_t used = 0;          // pixels its pictures take, gutters included
        std::vector<Rect> free;   // space pictures that went left, gutters included
    };

    // An empty page, its skyline whole.
    Page freshPage() const;
    // Finds room for w x h pixels and counts the picture on its page; false when no page has
    // room (within pageSize_). The page may still have to be made.
    bool place(int w, int h, Slot* slot);
    // The highest place for w x h under a page's skyline, the leftmost of them, reaching no
    // lower than `rows`; false when there is none.
    bool skylinePlace(const Page& page, int w, int h, int rows, int* x, int* y) const;
    // Raises the skyline over a picture placed at x, y.
    static void raiseSkyline(Page& page, int x, int y, int w, int h);

    int pageSize_ = kPageSize;
    std::vector<Page> pages_;
    // Presents since a picture first left a page that stays (-1: none since the plan was made).
    int thinnedFrames_ = -1;
};

}  // namespace eng::sdl
