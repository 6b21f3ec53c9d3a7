#include "loop/desktop_window.h"

#include <SDL2/SDL.h>

#include "eng/log.h"
#include "sdl_png.h"
#include "sdl_window.h"

namespace {

// The dress thumbnail: the game's own art, readable at 32 pixels.
const char* const kIconPicture = "Dress 3_Penal_lumorix.png";

}  // namespace

void dressWindow(const std::string& assetsDir) {
    SDL_Window* window = eng::sdl::window();
    if (!window) return;
    // The game names its view after the program; the window shows the game's name.
    SDL_SetWindowTitle(window, kWindowTitle);
    std::string error;
    SDL_Surface* icon = eng::sdl::loadPngSurface(assetsDir + "/" + kIconPicture, &error);
    if (!icon) {
        eng::logTag("main", "no window icon: %s", error.c_str());
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}
