// navigation.cpp — the screen table: one row per full screen, in ScreenId order.

#include "navigation.h"

#include <algorithm>

#include "enum_table.h"
#include "layout_rows.h"

#include "Dressup_playarea.h"
#include "GamesLink_Screen.h"
#include "HelloWorld.h"
#include "Loading_Screen.h"
#include "Makeup_screen_playarea.h"
#include "eng/director.h"
#include "eng/sprite.h"
#include "level_screen.h"
#include "photo_view_playarea.h"
#include "spa_screen_playarea.h"

//------------------------------------------------------------------------------------------------
// The table
//------------------------------------------------------------------------------------------------
namespace {

struct ScreenRow {
    ScreenId id;
    const char* name;
    eng::Scene* (*createScene)();
    void (*pictures)(PictureList&);
};

// A screen's row names its class once: the scene it builds and the pictures it builds with.
template <class S>
constexpr ScreenRow row(ScreenId id, const char* name) {
    return {id, name, &S::createScene, &S::pictures};
}

constexpr ScreenRow kScreens[] = {
    row<Loading_Screen>(ScreenId::Loading, "Loading_Screen"),
    row<HelloWorld>(ScreenId::Menu, "HelloWorld"),
    row<level_screen>(ScreenId::Level, "level_screen"),
    row<GamesLink_Screen>(ScreenId::GamesLink, "GamesLink_Screen"),
    row<spa_screen_playarea>(ScreenId::Spa, "spa_screen_playarea"),
    row<Makeup_screen_playarea>(ScreenId::Makeup, "Makeup_screen_playarea"),
    row<Dressup_playarea>(ScreenId::Dressup, "Dressup_playarea"),
    row<photo_view_playarea>(ScreenId::Photo, "photo_view_playarea"),
};

// The rows are looked up by index, so they must stay in enum order.
static_assert(rowsFollowEnum(kScreens, &ScreenRow::id, ScreenId::Photo),
              "kScreens rows follow ScreenId order, one row each");

// The index is not checked, so `screen` must be a listed enum value; Spa is 4 and gives the fifth
// row.
const ScreenRow& row(ScreenId screen) { return kScreens[static_cast<size_t>(screen)]; }

}  // namespace

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------

eng::Scene* createScreenScene(ScreenId screen) { return row(screen).createScene(); }

// The new scene is created before the director is called, so its building time falls within the
// caller's frame.
void goTo(ScreenId screen) { eng::Director::get()->replaceScene(createScreenScene(screen)); }

const char* screenName(ScreenId screen) { return row(screen).name; }

void screenPictures(ScreenId screen, PictureList& list) { row(screen).pictures(list); }

std::vector<std::string> buildPictures(ScreenId screen) {
    PictureList list;
    screenPictures(screen, list);
    // By name: the order pictures are loaded in decides where they land on the atlas pages, and
    // it should not change when a table's rows are written in another order.
    std::vector<std::string> names = list.built();
    std::sort(names.begin(), names.end());
    return names;
}

void loadScreenAhead(ScreenId screen, eng::WayBack wayBack) {
    if (eng::TextureCache* cache = eng::TextureCache::get()) cache->loadAhead(buildPictures(screen), wayBack);
}
