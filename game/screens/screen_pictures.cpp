// screen_pictures.cpp — the pictures each screen's build puts up, loaded ahead: a stage's while
// the level screen counts down to it, the main menu's and the games link's once the level
// screen is up.
//
// The builds choose their pictures across several helpers and tables, so the lists are kept
// here as data; a test builds every stage and fails, printing the list to paste, when a build
// and its list part.

#include "navigation.h"

#include <span>

#include "globals.h"
#include "item_stage.h"

namespace {

// A picture, or with a count the pictures of a numbered pattern, %d = 1..count (the ten items
// of a category), or with a carried number the pattern's item the stage opens that layer with.
struct PictureRun {
    // The picture's file name, or a pattern with one %d in it. expand copies a plain row's name
    // unchanged, so a %d takes effect only in a row that also sets count or carried.
    const char* name;
    // Length of a numbered run, both ends included: 10 gives items 1 to 10. Rows are filled by
    // position, so a carried row has to write the 0 here to reach the next field.
    int count = 0;
    // Points at the pass_ global and is not owned. The tables are const, but the number is read
    // afresh on every expand, so a list follows what the player has chosen by then.
    const int* carried = nullptr;
    // Handed to carriedItem next to the carried number. It stays 1 in every row but the eye shadow
    // one of kMakeup, which gives 5.
    int noneChosen = 1;
};

// Rows stand in byte order here and in the tables below: capitals before small letters, and a
// space before a hyphen before an underscore. expand does not sort, so a row's place in its table
// is its place in the result.
const PictureRun kMenu[] = {
    {"Character-1_lumorix.png"},
    {"Language_title_3_lumorix.png"},
    {"More_lumorix.png"},
    {"Multi_Button_lumorix.png"},
    {"Play-Button_lumorix.png"},
    {"Rate-Us_lumorix.png"},
    {"Setting-Button_lumorix.png"},
    {"Sound-On.png"},
    {"main_IPadSize_lumorix.png"},
    {"main_Share-Button_lumorix.png"},
    {"video_ads_button_lumorix.png"},
};

// Plain rows only, so the twelve names come out the same whatever was chosen in the stages.
const PictureRun kLevel[] = {
    {"Camera_btn.png"},
    {"Dressup_btn.png"},
    {"Home-Button_lumorix.png"},
    {"Level 1-Spa.png"},
    {"Level-2-Makeup.png"},
    {"Level-3-Dressup.png"},
    {"Level-4-Camera.png"},
    {"Level_lock_linkgametwogirl.png"},
    {"Makeup_btn.png"},
    {"Next_lumorix.png"},
    {"Spa_btn.png"},
    {"level_Background_lumorix.png"},
};

// Shares its backdrop and video button with kMenu. Lists may overlap freely, but within one list a
// name must stand once, since expand drops no duplicates.
const PictureRun kGamesLink[] = {
    {"Previous_lumorix.png"},
    {"linkgamefournew.png"},
    {"linkgameonenew.png"},
    {"linkgamethreenew.png"},
    {"linkgametwonew.png"},
    {"main_IPadSize_lumorix.png"},
    {"video_ads_button_lumorix.png"},
};

// The lips are a fixed picture here, with the 1 written into the name, so this list does not
// follow pass_lips_count as the three later stages do.
const PictureRun kSpa[] = {
    {"1471709227_Star Red_lumorix.png"},
    {"Applier_lumorix.png"},
    {"Bottom-Penall_lumorix.png"},
    {"Cream 2 Applier_lumorix.png"},
    {"Cream 2 Face mask_lumorix.png"},
    {"Cream 2_lumorix.png"},
    {"Cuce 1 Plate_lumorix.png"},
    {"Cuce 2 Plate_lumorix.png"},
    {"Eye Dark Part Remover_lumorix.png"},
    {"Eye-Ball_lumorix.png"},
    {"Eye-White-Part_lumorix.png"},
    {"Face Mask_lumorix.png"},
    {"Face-Dirty-Mask_lumorix.png"},
    {"Hair-1_Right-Wyw-Brow_lumorix.png"},
    {"Hair-2_Left-Eye-Brow_lumorix.png"},
    {"Hair-2_Right-Eye-Brow_lumorix.png"},
    {"Hair-3_Right-Eye-Brow_lumorix.png"},
    {"LEft Cuce Use_lumorix.png"},
    {"Left Eye Dark part_lumorix.png"},
    {"Lips 1_Use_lumorix.png"},
    {"Menu-Button_lumorix.png"},
    {"More_lumorix.png"},
    {"Pimple Dot remover_lumorix.png"},
    {"Pimple Remover Penal_lumorix.png"},
    {"Pimple Remover_Use_lumorix.png"},
    {"Pimple-Red-Part_lumorix.png"},
    {"Pimple_lumorix.png"},
    {"Plate_lumorix.png"},
    {"Right Cuce Use_lumorix.png"},
    {"Right Eye Dark Part_lumorix.png"},
    {"Setting-Button_lumorix.png"},
    {"Shower_lumorix.png"},
    {"Sound-On.png"},
    {"Stemer_lumorix.png"},
    {"Towel_lumorix.png"},
    {"Twizzer_use 2_lumorix.png"},
    {"Water_Drop_lumorix.png"},
    {"hair-3_Left-Eye-Brow_lumorix.png"},
    {"main_Share-Button_lumorix.png"},
    {"particle_drop.png"},
    {"particle_puff.png"},
    {"spa_I Pad Size_lumorix.png"},
    {"spa_character_lumorix.png"},
};

// Each of the eight categories has a run of ten panel pictures and one carried picture for the
// layer on the girl. The 40 rows therefore expand to 112 names: 32 single ones and 8 times 10.
const PictureRun kMakeup[] = {
    {"Blusher %d_Penal_lumorix.png", 10},
    {"Blusher %d_Use_lumorix.png", 0, &pass_blush_count},
    {"Blusher-Tool-Penal_lumorix.png"},
    {"Bottom-Penall_lumorix.png"},
    {"Comb-Tool-penal_lumorix.png"},
    {"Earing %d_Penal 2_lumorix.png", 10},
    {"Earing %d_Use_lumorix.png", 0, &pass_earing_count},
    {"Earing-Tool-Penal_lumorix.png"},
    {"Eye Lash %d_Penal_lumorix.png", 10},
    {"Eye Lash %d_Use_lumorix.png", 0, &pass_lash_count},
    {"Eye Shadow %d_Penal_lumorix.png", 10},
    {"Eye Shadow %d_Use_lumorix.png", 0, &pass_shadow_count, 5},
    {"Eye-Lash-Tool-Penal_lumorix.png"},
    {"Eye-Shadow-Tool_lumorix.png"},
    {"Eye-White-Part_lumorix.png"},
    {"Hair %d_Penal_lumorix.png", 10},
    {"Lence %d_Penal_lumorix.png", 10},
    {"Lence %d_Use_lumorix.png", 0, &pass_lence_count},
    {"Lence-Tool-Penal_lumorix.png"},
    {"Lip %d_Penal_lumorix.png", 10},
    {"Lips %d_Use_lumorix.png", 0, &pass_lips_count},
    {"Lipstick-Penal_lumorix.png"},
    {"Menu-Button_lumorix.png"},
    {"More_lumorix.png"},
    {"Neckless %d_Penal_lumorix.png", 10},
    {"Neckless %d_Use_lumorix.png", 0, &pass_neckles_count},
    {"Neckless-Tool-Penal_lumorix.png"},
    {"Setting-Button_lumorix.png"},
    {"Side-Penal_lumorix.png"},
    {"Sound-On.png"},
    {"down_panal_back_button_lumorix.png"},
    {"down_panal_next_button_lumorix.png"},
    {"dress_up_back_button_lumorix.png"},
    {"dress_up_next_button_lumorix.png"},
    {"getitem_free_1.png"},
    {"main_Share-Button_lumorix.png"},
    {"makeupHair %d_Use_lumorix.png", 0, &pass_hair_count},
    {"makeup_Character_lumorix.png"},
    {"makeup_I-Pad-Size_lumorix.png"},
    {"video_ads_button_lumorix.png"},
};

// The same carried numbers as in kMakeup, but several patterns are spelled differently:
// "Eye-Shadow-%d_Use" here, "Eye Shadow %d_Use" there. Copying a row from one table to the other
// can thus name another file. Six runs of ten and 30 single rows make 90 names.
const PictureRun kDressup[] = {
    {"Blusher-%d_Use_lumorix.png", 0, &pass_blush_count},
    {"Braclate %d_Penal_lumorix.png", 10},
    {"Braclate %d_Use_lumorix.png", 0, &pass_braclate_count},
    {"Braclate Button_lumorix.png"},
    {"Dress %d_Penal_lumorix.png", 10},
    {"Dress %d_Use_lumorix.png", 0, &pass_dress_count},
    {"Dress button_lumorix.png"},
    {"Dress_I Pad Size_lumorix.png"},
    {"Earing %d_Penal_lumorix.png", 10},
    {"Earing Button_lumorix.png"},
    {"Earing-%d_Use_lumorix.png", 0, &pass_earing_count},
    {"Eye Lash %d_Use_lumorix.png", 0, &pass_lash_count},
    {"Eye-Shadow-%d_Use_lumorix.png", 0, &pass_shadow_count},
    {"Hair %d_Penal_lumorix.png", 10},
    {"Hair Button_lumorix.png"},
    {"Hair-%d_Use_lumorix.png", 0, &pass_hair_count},
    {"Lence-%d_Use_lumorix.png", 0, &pass_lence_count},
    {"Lips %d_Use_lumorix.png", 0, &pass_lips_count},
    {"Menu-Button_lumorix.png"},
    {"More_lumorix.png"},
    {"Neckless %d_Penal_lumorix.png", 10},
    {"Neckless button_lumorix.png"},
    {"Neckless-%d_Use_lumorix.png", 0, &pass_neckles_count},
    {"Setting-Button_lumorix.png"},
    {"Shoe %d_use_lumorix.png", 0, &pass_shoes_count},
    {"Shoe_panel_%d_lumorix.png", 10},
    {"Side-Penal_lumorix.png"},
    {"Sound-On.png"},
    {"dress_Character_lumorix.png"},
    {"dress_Eye-White-Part_lumorix.png"},
    {"dress_up_back_button_lumorix.png"},
    {"dress_up_next_button_lumorix.png"},
    {"getitem_free_1.png"},
    {"main_Share-Button_lumorix.png"},
    {"shoe Buttoon_lumorix.png"},
    {"video_ads_button_lumorix.png"},
};

// The eleven carried rows match the carried layers of kStack in photo_view_playarea.cpp; a layer
// added there needs its row here. The backdrops of the background button, the phone frame and the
// popup's own buttons are not listed, as they are created only after a tap.
const PictureRun kPhoto[] = {
    {"Bg-Change-Button_lumorix.png"},
    {"Blusher-%d_Use_lumorix.png", 0, &pass_blush_count},
    {"Braclate %d_Use_lumorix.png", 0, &pass_braclate_count},
    {"Camera-Button_lumorix.png"},
    {"Dress %d_Use_lumorix.png", 0, &pass_dress_count},
    {"Dress_I Pad Size_lumorix.png"},
    {"Earing-%d_Use_lumorix.png", 0, &pass_earing_count},
    {"Eye Lash %d_Use_lumorix.png", 0, &pass_lash_count},
    {"Eye-Shadow-%d_Use_lumorix.png", 0, &pass_shadow_count},
    {"Hair-%d_Use_lumorix.png", 0, &pass_hair_count},
    {"Lence-%d_Use_lumorix.png", 0, &pass_lence_count},
    {"Lips %d_Use_lumorix.png", 0, &pass_lips_count},
    {"Menu-Button_lumorix.png"},
    {"More_lumorix.png"},
    {"Neckless-%d_Use_lumorix.png", 0, &pass_neckles_count},
    {"Setting-Button_lumorix.png"},
    {"Shoe %d_use_lumorix.png", 0, &pass_shoes_count},
    {"Sound-On.png"},
    {"dress_Character_lumorix.png"},
    {"dress_Eye-White-Part_lumorix.png"},
    {"main_Share-Button_lumorix.png"},
    {"video_ads_button_lumorix.png"},
};

// The screens with a list; any other has none.
struct ListRow {
    // The key of the row, compared by value; unlike kScreens, this table is not indexed by it.
    ScreenId screen;
    std::span<const PictureRun> runs;
};
// Order is free, because buildPictures searches for the screen. With two rows for one screen only
// the first would be used. The spans merely view the arrays above, which live as long as the
// program.
const ListRow kLists[] = {
    {ScreenId::Menu, kMenu},     {ScreenId::Level, kLevel},     {ScreenId::GamesLink, kGamesLink}, {ScreenId::Spa, kSpa},
    {ScreenId::Makeup, kMakeup}, {ScreenId::Dressup, kDressup}, {ScreenId::Photo, kPhoto},
};

// Turns rows into file names in table order, one name for a plain or carried row and count names
// for a numbered run. With pass_dress_count standing for item 4, the kPhoto dress row would give
// "Dress 4_Use_lumorix.png".
std::vector<std::string> expand(std::span<const PictureRun> runs) {
    std::vector<std::string> names;
    for (const PictureRun& run : runs) {
        // Tested before count, because carried rows have a count of 0 too and would otherwise be
        // added as the raw pattern, %d and all.
        if (run.carried) {
            names.push_back(numberedPicture(run.name, carriedItem(*run.carried, run.noneChosen)));
        } else if (run.count == 0) {
            names.emplace_back(run.name);
        }
        // Does nothing for plain and carried rows, whose count is 0. Numbering starts at 1 like
        // the files, so "Hair %d_Penal_lumorix.png" with 10 runs from Hair 1 to Hair 10.
        for (int n = 1; n <= run.count; ++n) names.push_back(numberedPicture(run.name, n));
    }
    return names;
}

}  // namespace

// Keeps no result between calls: a list fetched before the player changes an item still names the
// old one, so ask again once the choice is made.
std::vector<std::string> buildPictures(ScreenId screen) {
    for (const ListRow& row : kLists)
        if (row.screen == screen) return expand(row.runs);
    // Reached for ScreenId::Loading, the one screen without a row. The empty list means there is
    // nothing to load ahead, not that something failed.
    return {};
}
