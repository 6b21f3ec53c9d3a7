// desktop_window.h — what the player sees of the window itself: its title and its icon.
#pragma once

#include <string>

inline constexpr const char* kWindowTitle = "Moonlit Style Show";

// Gives the window its title and an icon made from one of the game's pictures (kept as it is
// when the picture cannot be read).
void dressWindow(const std::string& assetsDir);
