// globals.cpp — the shared game state, its initial values, the item categories and the
// first-run defaults of the settings store.
//
// Every global here is read and written directly by the screens on the engine's main thread.
// The settings-store keys outlive the process; everything else starts over at each process start.

#include "globals.h"

#include "eng/settings.h"

//------------------------------------------------------------------------------------------------
// Globals
//------------------------------------------------------------------------------------------------
float scale_view = 1.0f;
int get_rateus_item = 1;
bool is_music_on = true;
int LanguageID = 0;

int get_free_lens_video = 0;
int get_free_lash_video = 0;
int get_free_shadow_video = 0;
int get_free_makeuphair_video = 0;
int get_free_lips_video = 0;
int get_free_blush_video = 0;
int get_free_makeupearing_video = 0;
int get_free_makeupneckless_video = 0;
int get_free_dress_video = 0;
int get_free_hair_video = 0;
int get_free_Braclate_video = 0;
int get_free_earing_video = 0;
int get_free_neckless_video = 0;
int get_free_shoes_video = 0;

int lence_count = 0;
int lash_count = 0;
int shadow_count = 0;
int hair_count = 0;
int lips_count = 0;
int blush_count = 0;
int earing_count = 0;
int neckless_count = 0;
int dress_count = 0;
int braclate_count = 0;
int shoes_count = 0;

// 0 means "nothing chosen yet": the readers show item 1 for it. The stages write the items the
// player applies, so the photo shows the makeover that was made.
int pass_lence_count = 0;
int pass_shadow_count = 0;
int pass_lash_count = 0;
int pass_blush_count = 0;
int pass_lips_count = 0;
int pass_dress_count = 0;
int pass_hair_count = 0;
int pass_earing_count = 0;
int pass_neckles_count = 0;
int pass_braclate_count = 0;
int pass_shoes_count = 0;

class Setting_Playarea* Setting_Playarea = nullptr;
class Setting_Playarea* Setting_Playarea1 = nullptr;

eng::Settings* temp = nullptr;
eng::Settings* set_language = nullptr;
eng::Settings* chack_lock = nullptr;


//------------------------------------------------------------------------------------------------
// Item categories, in the order rewards are granted
//------------------------------------------------------------------------------------------------
// Hair, earrings and necklace of both stages carry into one number each: the dress-up stage
// opens with what the player last put on in either stage, and the photo shows it.
const ItemCategory kItemCategories[kItemCategoryCount] = {
    {"makeuplens", &get_free_lens_video, &lence_count, &pass_lence_count},
    {"makeuplash", &get_free_lash_video, &lash_count, &pass_lash_count},
    {"makeupshadow", &get_free_shadow_video, &shadow_count, &pass_shadow_count},
    {"makeuphair", &get_free_makeuphair_video, &hair_count, &pass_hair_count},
    {"makeuplips", &get_free_lips_video, &lips_count, &pass_lips_count},
    {"makeupblush", &get_free_blush_video, &blush_count, &pass_blush_count},
    {"makeupearing", &get_free_makeupearing_video, &earing_count, &pass_earing_count},
    {"makeupneckless", &get_free_makeupneckless_video, &neckless_count, &pass_neckles_count},
    {"dress", &get_free_dress_video, &dress_count, &pass_dress_count},
    {"hair", &get_free_hair_video, &hair_count, &pass_hair_count},
    {"braclate", &get_free_Braclate_video, &braclate_count, &pass_braclate_count},
    {"earing", &get_free_earing_video, &earing_count, &pass_earing_count},
    {"neckless", &get_free_neckless_video, &neckless_count, &pass_neckles_count},
    {"shoes", &get_free_shoes_video, &shoes_count, &pass_shoes_count},
};

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------

void keepUnlocks() {
    for (const ItemCategory& category : kItemCategories) eng::Settings::get()->keepTrue(category.key);
}

void writeFirstRunDefaults() {
    eng::Settings* store = eng::Settings::get();
    if (store->getInt(kFirstRunKey) == kFirstRunDone) return;
    temp = store;
    // Defaults, not plain writes: a run that could not read the store at start (another program
    // held it, the disk was full) sees no marker, and must not write false over saved unlocks.
    temp->setDefaultInt(kFirstRunKey, kFirstRunDone);
    temp->flush();
    for (const ItemCategory& category : kItemCategories) {
        temp->setDefaultBool(category.key, false);
        temp->flush();
    }
}

bool isItemLocked(int categoryIndex, int n) {
    if (categoryIndex < 0 || categoryIndex >= kItemCategoryCount) return false;
    return n >= 6 && !eng::Settings::get()->getBool(kItemCategories[categoryIndex].key);
}

bool itemLockRule(int categoryIndex, int n) {
    if (categoryIndex < 0 || categoryIndex >= kItemCategoryCount) return false;
    const ItemCategory& category = kItemCategories[categoryIndex];
    *category.lastTouched = n;
    if (isItemLocked(categoryIndex, n)) {
        *category.rewardFlag = 1;
        return false;
    }
    return true;
}

void resetGlobalsForTest() {
    scale_view = 1.0f;
    get_rateus_item = 1;
    is_music_on = true;
    LanguageID = 0;
    for (const ItemCategory& category : kItemCategories) {
        *category.rewardFlag = 0;
        *category.lastTouched = 0;
    }
    for (const ItemCategory& category : kItemCategories) {
        if (category.carried) *category.carried = 0;
    }
    Setting_Playarea = nullptr;
    Setting_Playarea1 = nullptr;
    temp = nullptr;
    set_language = nullptr;
    chack_lock = nullptr;
}
