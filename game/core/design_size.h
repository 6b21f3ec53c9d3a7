// design_size.h — the design space every screen is laid out in: 768 x 1024 design units, origin
// bottom left. Start-up makes it the view's design size; whatever else is laid out over the game
// (the desktop's host cards) or captured from it (the saved photo) takes its size from here.
#pragma once

inline constexpr float kDesignWidth = 768.0f;
inline constexpr float kDesignHeight = 1024.0f;
