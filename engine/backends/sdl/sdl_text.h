// sdl_text.h — text pictures with SDL2_ttf.
//
// Implements
//   [x] one open font per (file, point size), kept until the renderer goes
//   [x] a line of UTF-8 text rendered blended (anti-aliased, with alpha) in a colour; text with
//       line breaks is rendered as several left-aligned lines
//   [x] a font that cannot be opened yields no picture and is not tried again (the engine logs it)
// Lacks
//   [ ] outlines, shadows, kerning control, fractional point sizes (rounded to whole points)
//   [ ] right-to-left shaping beyond what SDL2_ttf does by itself
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "eng/math.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace eng::sdl {

class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Renders text into a new 32-bit surface with alpha (the caller frees it). Null when the font
    // cannot be used or the text is empty; *lineHeight is the font's line height when it opened.
    SDL_Surface* renderText(const std::string& fontPath, float pointSize, const std::string& text,
                            Color3B color, int* lineHeight);
    // Fonts open now.
    size_t openFonts() const { return fonts_.size(); }

private:
    TTF_Font* openFont(const std::string& path, int pointSize);

    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    // Each open font's file bytes, which it reads from while it is in use.
    std::map<std::pair<std::string, int>, std::unique_ptr<std::string>> fontBytes_;
    std::set<std::pair<std::string, int>> failed_;
    bool ready_ = false;
};

}  // namespace eng::sdl
