// sdl_text.cpp — text pictures with SDL2_ttf (see sdl_text.h).
#include "sdl_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "eng/files.h"
#include "eng/log.h"

namespace eng::sdl {

TextRenderer::TextRenderer() {
    ready_ = TTF_Init() == 0;
    if (!ready_) logTag("sdl", "cannot start SDL2_ttf: %s", TTF_GetError());
}

TextRenderer::~TextRenderer() {
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    fonts_.clear();
    if (ready_) TTF_Quit();
}

TTF_Font* TextRenderer::openFont(const std::string& path, int pointSize) {
    const auto key = std::make_pair(path, pointSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (!ready_ || failed_.count(key)) return nullptr;
    // The font reads its bytes while it is in use, so they stay beside it.
    auto bytes = std::make_unique<std::string>();
    TTF_Font* font = nullptr;
    if (readResource(path, bytes.get())) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        font = rw ? TTF_OpenFontRW(rw, 1, pointSize) : nullptr;
    }
    if (!font) {
        // The engine names the file in its log; trying again every frame would be wasted.
        failed_.insert(key);
        return nullptr;
    }
    fonts_[key] = font;
    fontBytes_[key] = std::move(bytes);
    return font;
}

SDL_Surface* TextRenderer::renderText(const std::string& fontPath, float pointSize,
                                      const std::string& text, Color3B color, int* lineHeight) {
    *lineHeight = 0;
    const int points = std::max(1, static_cast<int>(std::lround(pointSize)));
    TTF_Font* font = openFont(fontPath, points);
    if (!font) return nullptr;
    *lineHeight = TTF_FontHeight(font);
    if (text.empty()) return nullptr;
    const SDL_Color c{color.r, color.g, color.b, 255};
    // Wrapping width 0 breaks lines only at the text's own line breaks.
    SDL_Surface* surface = text.find('\n') == std::string::npos
                               ? TTF_RenderUTF8_Blended(font, text.c_str(), c)
                               : TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), c, 0);
    if (!surface) logTag("sdl", "cannot render text with %s: %s", fontPath.c_str(), TTF_GetError());
    return surface;
}

}  // namespace eng::sdl
