// globals.h — the state every screen shares, as plain process-wide variables.
//
// They start from their initial values at every process start and keep them across screen
// changes; only the settings-store keys outlive the process.
#pragma once

#include "eng/fwd.h"

class Setting_Playarea;

// Vertical squeeze factor of every screen, supplied by the host (1.0: none).
extern float scale_view;
// Rate lock of the dress-up stage: 1 locked, 2 open.
extern int get_rateus_item;
// Sound on (music 0.5, effects 1.0) or off (both 0).
extern bool is_music_on;
// Index 0..10 of the language chosen in this run.
extern int LanguageID;

// Reward flags: 1 once a rewarded video was asked for to unlock the category in this run.
extern int get_free_lens_video;
extern int get_free_lash_video;
extern int get_free_shadow_video;
extern int get_free_makeuphair_video;
extern int get_free_lips_video;
extern int get_free_blush_video;
extern int get_free_makeupearing_video;
extern int get_free_makeupneckless_video;
extern int get_free_dress_video;
extern int get_free_hair_video;
extern int get_free_Braclate_video;
extern int get_free_earing_video;
extern int get_free_neckless_video;
extern int get_free_shoes_video;

// Last item touched in each category (hair, earrings and necklace are shared by both stages).
extern int lence_count;
extern int lash_count;
extern int shadow_count;
extern int hair_count;
extern int lips_count;
extern int blush_count;
extern int earing_count;
extern int neckless_count;
extern int dress_count;
extern int braclate_count;
extern int shoes_count;

// The girl's look: the item last put on in each worn layer (0: none yet), with which every stage
// that shows the layer opens, on every visit. Hair, earrings and necklace are one each for both
// stages.
extern int pass_lence_count;
extern int pass_shadow_count;
extern int pass_lash_count;
extern int pass_blush_count;
extern int pass_lips_count;
extern int pass_dress_count;
extern int pass_hair_count;
extern int pass_earing_count;
extern int pass_neckles_count;
extern int pass_braclate_count;
extern int pass_shoes_count;

// The in-game settings panels of the spa stage and of the photo view.
extern class Setting_Playarea* Setting_Playarea;
extern class Setting_Playarea* Setting_Playarea1;

// Handles to the settings store (the same instance as eng::Settings::get()).
extern eng::Settings* temp;
extern eng::Settings* set_language;
extern eng::Settings* chack_lock;

// --- the settings store's keys ------------------------------------------------------------------
// Every saved key is named here (the names are the store's own, odd spellings included: saved
// files hold them). The category keys are the `key` column of kItemCategories below.

// Int: kFirstRunDone once the first-run defaults are written.
inline constexpr const char kFirstRunKey[] = "temp";
inline constexpr int kFirstRunDone = 1;
// Int: the chosen language 1..kLanguageCount (LanguageID + 1); anything else: none chosen yet.
inline constexpr const char kLanguageKey[] = "set_language";
// The game's languages: LanguageID runs 0..kLanguageCount - 1.
inline constexpr int kLanguageCount = 11;
// Int: kRateLockOpen once the player rated the game, which opens the dress-up stage for good.
inline constexpr const char kRateLockKey[] = "chack_lock_level";
inline constexpr int kRateLockOpen = 2;

// One row per item category, in the order the host callback grants rewards.
struct ItemCategory {
    const char* key;   // settings-store key; true once items 6..10 are unlocked
    int* rewardFlag;   // set to 1 when a locked item of the category was touched
    int* lastTouched;  // last-touched item number
    int* carried;      // where an applied item is carried into the later stages (null: not carried)
};
inline constexpr int kItemCategoryCount = 14;
extern const ItemCategory kItemCategories[kItemCategoryCount];

// Indices into kItemCategories.
enum ItemCategoryIndex {
    kMakeupLens, kMakeupLash, kMakeupShadow, kMakeupHair, kMakeupLips, kMakeupBlush,
    kMakeupEaring, kMakeupNeckless,
    kDress, kDressHair, kBraclate, kDressEaring, kDressNeckless, kShoes,
};

// Tells the store that the 14 category keys are unlocks: once true, never false again.
void keepUnlocks();

// Writes the first-run defaults (kFirstRunKey = kFirstRunDone and the 14 category keys false)
// unless kFirstRunKey already reads kFirstRunDone. They are the store's defaults: none replaces
// a row the store file holds.
void writeFirstRunDefaults();

// True when item n of the category is locked: n >= 6 and the category's key reads false.
bool isItemLocked(int categoryIndex, int n);

// The item lock rule for a touch on item n: stores n as the category's last-touched item and
// returns whether the item is to be applied. A locked one is not: its reward flag is set, and the
// caller asks the host for a rewarded video.
bool itemLockRule(int categoryIndex, int n);

// Puts every global back to its initial value (a new process, for tests; the bridge has its own).
void resetGlobalsForTest();
