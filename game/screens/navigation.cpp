// navigation.cpp — the screen table: one row per full screen, in ScreenId order.

#include "navigation.h"

#include <iterator>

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
};

constexpr ScreenRow kScreens[] = {
    {ScreenId::Loading, "Loading_Screen", &Loading_Screen::createScene},
    {ScreenId::Menu, "HelloWorld", &HelloWorld::createScene},
    {ScreenId::Level, "level_screen", &level_screen::createScene},
    {ScreenId::GamesLink, "GamesLink_Screen", &GamesLink_Screen::createScene},
    {ScreenId::Spa, "spa_screen_playarea", &spa_screen_playarea::createScene},
    {ScreenId::Makeup, "Makeup_screen_playarea", &Makeup_screen_playarea::createScene},
    {ScreenId::Dressup, "Dressup_playarea", &Dressup_playarea::createScene},
    {ScreenId::Photo, "photo_view_playarea", &photo_view_playarea::createScene},
};

// The rows are looked up by index, so they must stay in enum order.
constexpr bool rowsInEnumOrder() {
    for (size_t i = 0; i < std::size(kScreens); ++i)
        if (static_cast<size_t>(kScreens[i].id) != i) return false;
    return true;
}
static_assert(rowsInEnumOrder(), "kScreens rows follow ScreenId order, one row each");
static_assert(std::size(kScreens) == static_cast<size_t>(ScreenId::Photo) + 1, "one row per screen");

const ScreenRow& row(ScreenId screen) { return kScreens[static_cast<size_t>(screen)]; }

}  // namespace

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------

eng::Scene* createScreenScene(ScreenId screen) { return row(screen).createScene(); }

void goTo(ScreenId screen) { eng::Director::get()->replaceScene(createScreenScene(screen)); }

const char* screenName(ScreenId screen) { return row(screen).name; }

void loadScreenAhead(ScreenId screen, eng::WayBack wayBack) {
    if (eng::TextureCache* cache = eng::TextureCache::get()) cache->loadAhead(buildPictures(screen), wayBack);
}
