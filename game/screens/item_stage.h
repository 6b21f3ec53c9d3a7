// item_stage.h — what the makeup and the dress-up stages share: item categories run from tables.
//
// Both stages show the girl, a row of category buttons and an item panel that slides in from the
// right with five thumbnails of the chosen category at a time (items 1..5 on panel page 0,
// items 6..10 on page 1). Items 6..10 stay locked behind a video mark until a rewarded video has
// unlocked their category. Each stage describes itself with one StageData and one table of
// CategoryRow entries (pictures, slots, parking places, sounds, and the members that hold the
// category's sprites); the code that builds, opens, pages, tests and applies is written once
// here as loops over that table.
//
// Notes
//   Hit tests compare the touch point with the sprites' boxes in the layer as they stand at that
//   moment; every test of a touch runs, several can fire for one touch.
//   Nothing is created or destroyed after the build except the celebrations, which accumulate.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "layout_rows.h"
#include "screen.h"

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
inline constexpr int kItemSlots = kCategoryItems + 1;     // thumbnail arrays; entry 0 stays empty
inline constexpr int kPageItems = 5;                      // thumbnails (or marks) on one panel page
inline constexpr int kMaxStageCategories = 8;
// The picture of every video mark.
inline constexpr const char kVideoMarkPicture[] = "getitem_free_1.png";

//------------------------------------------------------------------------------------------------
// Types
//------------------------------------------------------------------------------------------------
// y values of a group of five (items 1..5, items 6..10 or marks 1..5, top to bottom).
struct Column5 {
    float y[kPageItems];
};
// y values of items 1..10.
struct Column10 {
    float y[kCategoryItems];
};

// One category of a stage, as data. Slots on the panel stand at StageData::slotX; parking places
// at StageData::parkX unless a row gives its own x.
struct CategoryData {
    int lockIndex;              // row of kItemCategories: key, reward flag, last-touched item
    // Building
    const char* thumbPattern;   // thumbnail picture, %d = item
    float baseScale;            // thumbnails' factor scale, and where a pulse returns
    Column10 parkY;             // items 1..10 when built
    // Applying
    const char* wornPattern;    // picture put on the worn layer, %d = item
    float pulse;                // mean-factor scale a tapped thumbnail pulses to
    // Opening
    const char* openSound;
    float buttonPulseHalf;      // seconds of each half of the button's pulse (0: no pulse)
    DesignPoint nextArrowAt;    // where the panel's next arrow comes to
    Column5 openY;              // items 1..5 come in here
    Column10 leaveY;            // items 1..10 leave here when another category opens
    // Next arrow, panel page 1
    Column5 pageInY;            // items 6..10 come in here
    Column5 markInY;            // marks 1..5 come in here
    Column5 pageOutY;           // items 1..5 leave here
    // Back arrow, panel page 0
    Column5 returnY;            // items 1..5 come back here
    float itemsOutX;            // items 6..10 leave here
    Column5 itemsOutY;
    float marksOutX;            // marks 1..5 leave here
    Column5 marksOutY;
};

// What the stage does around its categories.
struct StageData {
    SpriteRow panel, nextArrow, backArrow, videoButton;  // where they are built
    float slotX;                       // x of every panel slot
    float parkX;                       // x of the parking places
    int markZ;
    DesignPoint markPark[kPageItems];  // marks 1..5 when built
    // Opening a category
    float openGate;                    // seconds input stays off
    DesignPoint panelOpenAt;
    DesignPoint backArrowOnOpen;
    DesignPoint marksOnOpen;           // the other categories' marks, placed at once
    // One category's thumbnails are placed at once instead of sliding away when another opens;
    // while that one itself opens, the stand-in's are (-1: none).
    int placedAtOnce;
    int placedAtOnceStandIn;
    Column10 placedAtOnceY;
    // Next arrow
    DesignPoint nextArrowAway, backArrowIn;
    const char* nextSound;
    // Back arrow
    DesignPoint backArrowAway, nextArrowBack;
    const char* backSound;
    // Orders (indices into the category table, one entry per category): marks built, keys
    // polled by lock_open.
    int markOrder[kMaxStageCategories];
    int lockOrder[kMaxStageCategories];
    // Celebration
    float celebrationGate;
    int celebrationZ;
};

// Seconds of the moves and of the pulse.
inline constexpr float kPanelMoveSeconds = 0.5f;
inline constexpr float kThumbMoveSeconds = 0.8f;
inline constexpr float kPulseHalfSeconds = 0.2f;
inline constexpr float kVideoGateSeconds = 0.8f;

// One row of a stage's category table: the data and the members of `Stage` that hold the
// category's sprites and open flag.
template <class Stage, int MarkSlots>
struct CategoryRow {
    CategoryData data;
    eng::Sprite* (Stage::*items)[kItemSlots];
    eng::Sprite* (Stage::*marks)[MarkSlots];
    int Stage::*open;
    eng::Sprite* Stage::*worn;
    eng::Sprite* Stage::*button;
};

//------------------------------------------------------------------------------------------------
// The shared stage
//------------------------------------------------------------------------------------------------
class ItemStage : public Screen {
public:
    // A category row bound to this stage's members.
    struct Category {
        const CategoryData* data;
        eng::Sprite** items;    // entries 1..10
        eng::Sprite** marks;    // entries 1..5 (mark k covers item k + 5)
        int* open;
        eng::Sprite** worn;
        eng::Sprite** button;
    };

    int panel_page = 0;  // 0: items 1..5 shown; a counter, moved by one per arrow tap
    eng::Sprite* item_panel = nullptr;
    eng::Sprite* next_arrow = nullptr;
    eng::Sprite* back_arrow = nullptr;
    eng::Sprite* video_button = nullptr;
    eng::ParticleSystem* celebration = nullptr;  // the newest celebration (the scene owns it)

    // The category table in hit-test order.
    int categoryCount() const { return static_cast<int>(categories_.size()); }
    const Category& category(int i) const { return categories_[static_cast<size_t>(i)]; }
    const StageData& stage() const { return stage_; }

    // Every frame: keeps the marks of unlocked categories off the screen.
    void lock_open(float dt);
    // The selection celebration: input off for a moment, a random cheer and burst.
    void finel_particle(float dt);

    // Video button, the stage's own controls, panel arrows, category buttons, thumbnails; always
    // claims the touch.
    bool onTouchBegan(eng::Touch* touch) override;

protected:
    explicit ItemStage(const StageData& stage) : stage_(stage) {}

    // The pictures every item stage builds: the panel and its arrows, each category's ten
    // thumbnails, the video marks and button, and the settings panel.
    template <class Stage, int MarkSlots, size_t N>
    static void stagePictures(PictureList& list, const StageData& stage,
                              const CategoryRow<Stage, MarkSlots> (&rows)[N]) {
        std::vector<const char*> thumbs;
        for (const CategoryRow<Stage, MarkSlots>& row : rows) thumbs.push_back(row.data.thumbPattern);
        stagePictures(list, stage, thumbs);
    }
    static void stagePictures(PictureList& list, const StageData& stage, const std::vector<const char*>& thumbs);

    // Binds a stage's category table to its members (called from the stage's constructor).
    template <class Stage, int MarkSlots, size_t N>
    void bindCategories(Stage* self, const CategoryRow<Stage, MarkSlots> (&rows)[N]) {
        static_assert(N <= kMaxStageCategories);
        for (const CategoryRow<Stage, MarkSlots>& row : rows) {
            categories_.push_back({&row.data, self->*row.items, self->*row.marks, &(self->*row.open),
                                   &(self->*row.worn), &(self->*row.button)});
        }
    }
    // The item panel and its two arrows at their waiting places.
    void buildPanel();
    // Every category's ten thumbnails, made off screen and then parked.
    void buildThumbnails();
    // Every category's five video marks, made and then parked.
    void buildMarks();
    // The video button.
    void buildVideoButton();
    // The stage's settings panel, on top of everything.
    void addSettingsPanel();

    // Tests that come between the video button and the panel arrows (none by default).
    virtual void touchStageControls(eng::Vec2 point) { (void)point; }
    // Runs after a thumbnail's item number has been stored, before its lock is read.
    virtual void itemTouched(const Category& c) { (void)c; }
    // Where a celebration is placed, in the layer.
    virtual eng::Vec2 celebrationPoint() const = 0;

    // True when the point lies in the node's box in the layer.
    static bool hit(const eng::Node* node, eng::Vec2 point);
    // A design point placed by the position rule.
    eng::Vec2 at(DesignPoint p) const { return placeDesignPoint(*this, p); }
    eng::Vec2 at(float x, float y) const { return at(DesignPoint{x, y}); }
    // Starts a move of `seconds` to a design point.
    void moveTo(eng::Node* node, float seconds, DesignPoint p) const;
    // Puts a node at a design point at once; a slide still running on it ends here.
    void placeAt(eng::Node* node, DesignPoint p) const;

private:
    void touchVideoButton(eng::Vec2 point);
    void touchNextArrow(eng::Vec2 point);
    void touchBackArrow(eng::Vec2 point);
    void touchCategoryButtons(eng::Vec2 point);
    void touchThumbnails(eng::Vec2 point);

    // Opens category i: its items in, every other category's items and marks out.
    void openCategory(int i);
    // The item lock rule for item k: applies it, or asks for the category's video.
    void touchItem(const Category& c, int k);
    // Puts item k on: pulse, sound, worn picture, celebration.
    void applyItem(const Category& c, int k);

    const StageData& stage_;
    std::vector<Category> categories_;
};
