// atlas_test.cpp — where pictures go on atlas pages and when a page is emptied, without SDL:
// the packing and the compaction plan, page by page, as the renderer's textures would follow it.
#include <gtest/gtest.h>

#include <vector>

#include "atlas.h"

namespace {

using eng::sdl::Atlas;

using Pictures = std::vector<Atlas::Picture>;

// n pictures of one size.
Pictures many(int n, int w, int h) { return Pictures(static_cast<size_t>(n), Atlas::Picture{w, h}); }

Pictures operator+(Pictures a, const Pictures& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Places a batch and makes the pages it wants, as the renderer does before copying pictures in.
std::vector<Atlas::Slot> placeAndMake(Atlas& atlas, const Pictures& batch) {
    std::vector<Atlas::Slot> slots = atlas.placeBatch(batch);
    for (size_t page = 0; page < atlas.pageCount(); ++page) {
        const int p = static_cast<int>(page);
        if (atlas.wantsMaking(p)) atlas.made(p, atlas.rowsToMake(p));
    }
    return slots;
}

// Rows of every page made, in page order.
std::vector<int> madeRows(const Atlas& atlas) {
    std::vector<int> rows;
    for (size_t page = 0; page < atlas.pageCount(); ++page) {
        if (atlas.isMade(static_cast<int>(page))) rows.push_back(atlas.pageHeight(static_cast<int>(page)));
    }
    return rows;
}

void release(Atlas& atlas, const Atlas::Slot& slot, const Atlas::Picture& picture) {
    atlas.release(slot.page, Atlas::slotRect(slot, picture.width, picture.height));
}

TEST(AtlasPacking, EachPageIsMadeAsTallAsItsFirstBatchNeeds) {
    struct Case {
        const char* what;
        std::vector<Pictures> batches;
        std::vector<int> rows;
    };
    const Case cases[] = {
        // Four 504-wide pictures to a row of the 2048-wide page.
        {"eight large in one batch: two rows of four", {many(8, 500, 500)}, {1024}},
        // The page made for the first batch never grows: the ninth gets a page of its own.
        {"a ninth in a later batch", {many(8, 500, 500), many(1, 500, 500)}, {1024, 512}},
        // Asked for in turns, placed as asked both rows would be tall (608 rows, a page of 640).
        {"short and tall in turns, placed tallest first",
         {many(1, 500, 100) + many(1, 500, 300) + many(1, 500, 100) + many(1, 500, 300) + many(1, 500, 100) +
          many(1, 500, 300) + many(1, 500, 100) + many(1, 500, 300)},
         {512}},
        // Six strips to a row beside the tall one, three rows within its height. (In rows as
        // tall as their tallest picture, twelve would go below it: a page of 768.)
        {"strips fill the rows beside a tall picture", {many(18, 250, 100) + many(1, 500, 500)}, {512}},
        {"one small picture: the first step of rows", {many(1, 10, 10)}, {128}},
        {"a picture just over a step", {many(1, 125, 125)}, {256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Atlas atlas;
        for (const Pictures& batch : c.batches) {
            for (const Atlas::Slot& slot : placeAndMake(atlas, batch)) {
                EXPECT_GE(slot.page, 0);
                EXPECT_EQ(slot.gutter, Atlas::kGutter);
            }
        }
        EXPECT_EQ(madeRows(atlas), c.rows);
        EXPECT_EQ(atlas.madePages(), c.rows.size());
    }
}

TEST(AtlasPacking, PicturesNeverOverlapNorLeaveTheirPage) {
    // A mixed batch, then a second one into the space the first left.
    Atlas atlas;
    Pictures batch;
    for (int i = 0; i < 60; ++i) batch.push_back({20 + (i * 37) % 300, 15 + (i * 53) % 200});
    std::vector<Atlas::Slot> slots = placeAndMake(atlas, batch);
    const std::vector<Atlas::Slot> later = placeAndMake(atlas, many(30, 90, 40));
    slots.insert(slots.end(), later.begin(), later.end());
    batch = batch + many(30, 90, 40);
    for (size_t i = 0; i < slots.size(); ++i) {
        const Atlas::Rect a = Atlas::slotRect(slots[i], batch[i].width, batch[i].height);
        ASSERT_GE(slots[i].page, 0) << i;
        EXPECT_GE(a.x, 0);
        EXPECT_GE(a.y, 0);
        EXPECT_LE(a.x + a.w, atlas.pageSize()) << i;
        EXPECT_LE(a.y + a.h, atlas.pageHeight(slots[i].page)) << i;
        for (size_t k = 0; k < i; ++k) {
            if (slots[k].page != slots[i].page) continue;
            const Atlas::Rect b = Atlas::slotRect(slots[k], batch[k].width, batch[k].height);
            const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << "pictures " << k << " and " << i;
        }
    }
}

TEST(AtlasPacking, PicturesThatDoNotShareAPageGetASlotOfTheirOwn) {
    // Over kMaxSide: a texture of its own, decoded without a gutter. Within it but wider than
    // the pages a small GPU allows: no page, decoded with the gutter all the same.
    Atlas atlas(256);
    const std::vector<Atlas::Slot> slots = atlas.placeBatch({{600, 10}, {10, 513}, {300, 20}, {20, 20}});
    EXPECT_EQ(slots[0].page, -1);
    EXPECT_EQ(slots[0].gutter, 0);
    EXPECT_EQ(slots[1].page, -1);
    EXPECT_EQ(slots[1].gutter, 0);
    EXPECT_EQ(slots[2].page, -1);
    EXPECT_EQ(slots[2].gutter, Atlas::kGutter);
    EXPECT_EQ(slots[3].page, 0);
    EXPECT_EQ(atlas.pageCount(), 1u);
    EXPECT_EQ(atlas.rowsToMake(0), 128);
    Atlas wide(4096);
    EXPECT_EQ(wide.pageSize(), Atlas::kPageSize) << "pages are never wider than kPageSize";
}

TEST(AtlasPacking, APageMadeNeverGrowsButOneNotMadeYetTakesMore) {
    Atlas atlas;
    // Placed but not made: a later batch may still reach lower, and the page is made as tall as
    // both need.
    atlas.placeBatch(many(4, 500, 500));
    atlas.placeBatch(many(1, 500, 500));
    ASSERT_TRUE(atlas.wantsMaking(0));
    EXPECT_EQ(atlas.rowsToMake(0), 1024);
    atlas.made(0, atlas.rowsToMake(0));
    EXPECT_FALSE(atlas.wantsMaking(0));
    // Made 1024 rows tall: three more fit its second row, a fourth does not.
    const std::vector<Atlas::Slot> slots = atlas.placeBatch(many(4, 500, 500));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(slots[static_cast<size_t>(i)].page, 0) << i;
    EXPECT_EQ(slots[3].page, 1);
    EXPECT_EQ(atlas.pageHeight(0), 1024);
    EXPECT_TRUE(atlas.wantsMaking(1));
    EXPECT_EQ(atlas.rowsToMake(1), 512);
}

TEST(AtlasPacking, ThePlaceOfAPictureThatWentTakesTheNextOneBestFit) {
    // Eight 250 x 250 fill a page of 256 rows. One goes, and a ninth of its size takes its place
    // instead of a new page; a tenth has no room left in those rows: a second page as tall.
    const Atlas::Picture square{250, 250};
    Atlas atlas;
    const std::vector<Atlas::Slot> slots = placeAndMake(atlas, many(8, 250, 250));
    ASSERT_EQ(madeRows(atlas), std::vector<int>{256});
    release(atlas, slots[3], square);
    const Atlas::Slot next = placeAndMake(atlas, {square})[0];
    EXPECT_EQ(next.page, slots[3].page);
    EXPECT_EQ(next.x, slots[3].x);
    EXPECT_EQ(next.y, slots[3].y);
    EXPECT_EQ(placeAndMake(atlas, {square})[0].page, 1);
    EXPECT_EQ(madeRows(atlas), (std::vector<int>{256, 256}));
    // Of two holes the smaller one that fits is taken; what is left of it beside the picture
    // takes the next.
    release(atlas, slots[1], square);
    release(atlas, slots[6], square);
    const std::vector<Atlas::Slot> small = placeAndMake(atlas, many(2, 100, 250));
    EXPECT_EQ(small[0].page, 0);
    EXPECT_EQ(small[1].page, 0);
    EXPECT_EQ(small[1].x, small[0].x + 104);
    EXPECT_EQ(small[1].y, small[0].y);
}

TEST(AtlasPacking, APageGoesWithItsLastPictureAndStartsOverWhole) {
    const Atlas::Picture picture{300, 200};
    Atlas atlas;
    const std::vector<Atlas::Slot> slots = placeAndMake(atlas, many(3, 300, 200));
    ASSERT_EQ(atlas.madePages(), 1u);
    const size_t bytes = atlas.madeBytes();
    EXPECT_EQ(bytes, 2048u * 256u * 4u);
    EXPECT_FALSE(atlas.release(slots[0].page, Atlas::slotRect(slots[0], picture.width, picture.height)));
    EXPECT_FALSE(atlas.release(slots[2].page, Atlas::slotRect(slots[2], picture.width, picture.height)));
    EXPECT_EQ(atlas.madeBytes(), bytes);
    EXPECT_TRUE(atlas.release(slots[1].page, Atlas::slotRect(slots[1], picture.width, picture.height)));
    EXPECT_EQ(atlas.madePages(), 0u);
    EXPECT_EQ(atlas.madeBytes(), 0u);
    // Nothing of its free space or skyline is left: a picture taller than the page was starts
    // at its top-left, on a page to be made as tall as it needs.
    const Atlas::Slot again = atlas.placeBatch({{500, 500}})[0];
    EXPECT_EQ(again.page, 0);
    EXPECT_EQ(again.x, 0);
    EXPECT_EQ(again.y, 0);
    EXPECT_TRUE(atlas.wantsMaking(0));
    EXPECT_EQ(atlas.rowsToMake(0), 512);
}

TEST(AtlasPacking, UvsPutThePictureInsideItsGutter) {
    Atlas atlas;
    const Atlas::Slot slot = placeAndMake(atlas, many(1, 100, 60))[0];
    float uv[4];
    atlas.uvOnPage(slot.page, slot.x + slot.gutter, slot.y + slot.gutter, 100, 60, uv);
    EXPECT_FLOAT_EQ(uv[0], 2.0f / 2048);
    EXPECT_FLOAT_EQ(uv[1], 2.0f / 128);
    EXPECT_FLOAT_EQ(uv[2], 102.0f / 2048);
    EXPECT_FLOAT_EQ(uv[3], 62.0f / 128);
}

TEST(AtlasCompaction, APageLeftLessThanHalfFullIsEmptiedOnceTheQueuedFramesAreDrawn) {
    // Eight 500 x 500 on a page of 1024 rows; some go. With four gone less than half of it is
    // left, and emptying it gives back kCompactBytes and a little more; with three it stays.
    // Only kCompactAfterFrames presents after the first went is it looked at.
    const Atlas::Picture large{500, 500};
    struct Case {
        int leaving;
        bool emptied;
    };
    for (const Case c : {Case{6, true}, Case{4, true}, Case{3, false}}) {
        SCOPED_TRACE(c.leaving);
        Atlas atlas;
        const std::vector<Atlas::Slot> slots = placeAndMake(atlas, many(8, 500, 500));
        for (int i = 0; i < c.leaving; ++i) release(atlas, slots[static_cast<size_t>(i)], large);
        for (int f = 1; f < Atlas::kCompactAfterFrames; ++f) {
            atlas.framePresented();
            ASSERT_TRUE(atlas.pagesToEmpty().empty()) << "after " << f << " frames";
        }
        atlas.framePresented();
        EXPECT_EQ(atlas.pagesToEmpty(), c.emptied ? std::vector<int>{0} : std::vector<int>{});
        // Asking starts the wait over: nothing until another picture goes, then the plan again.
        for (int f = 0; f < 2 * Atlas::kCompactAfterFrames; ++f) atlas.framePresented();
        EXPECT_TRUE(atlas.pagesToEmpty().empty());
        release(atlas, slots[7], large);
        for (int f = 0; f < Atlas::kCompactAfterFrames; ++f) atlas.framePresented();
        EXPECT_EQ(atlas.pagesToEmpty(), std::vector<int>{0});
    }
}

TEST(AtlasCompaction, PagesNotWorthEmptyingAndPagesNotMadeStay) {
    struct Case {
        const char* what;
        bool makeSecond;
        std::vector<int> emptied;
    };
    for (const Case& c : {Case{"two thin pages, worth it together", true, {0, 1}},
                         Case{"the second placed on but not made", false, {}}}) {
        SCOPED_TRACE(c.what);
        // Two pages of 512 rows, one picture left on each: about 3 MB would come back from each,
        // from one alone less than kCompactBytes.
        Atlas atlas;
        const std::vector<Atlas::Slot> first = placeAndMake(atlas, many(4, 500, 500));
        const std::vector<Atlas::Slot> second = atlas.placeBatch(many(4, 500, 500));
        if (c.makeSecond) atlas.made(1, atlas.rowsToMake(1));
        for (int i = 1; i < 4; ++i) {
            release(atlas, first[static_cast<size_t>(i)], {500, 500});
            release(atlas, second[static_cast<size_t>(i)], {500, 500});
        }
        for (int f = 0; f < Atlas::kCompactAfterFrames; ++f) atlas.framePresented();
        EXPECT_EQ(atlas.pagesToEmpty(), c.emptied);
    }
}

}  // namespace
