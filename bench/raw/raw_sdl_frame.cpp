// raw_sdl_frame.cpp — a plain SDL program that draws one dumped game frame over and over.
//
// The yardstick the whole game program is measured against (scripts/bench-frames): the
// triangles of a frame the game wrote with its `quads FILE` script command, drawn straight from
// the picture files, each picture a texture of its own (linear filtering, as the game), one
// SDL_RenderGeometry call per command, in a loop of its own with nothing else in it. No engine,
// no atlas, no pacing: every frame is cleared, drawn and presented, and the last pixel read
// back at the end, so every frame asked for has been drawn when the program exits.
//
// Usage: raw_sdl_frame QUADS FRAMES [--window]
//   headless (SDL's offscreen video driver) unless --window, which opens a window on the
//   display with vsync asked for, as the game's window does. Prints what it drew and the
//   seconds its frame loop took, the last frame read back.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Command {
    std::string blend;
    std::string source;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    SDL_Texture* texture = nullptr;
};

// The game's blend modes: straight alpha; additive colour with alpha built up as "over";
// premultiplied pictures.
SDL_BlendMode blendFor(const std::string& name) {
    if (name == "additive") {
        return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                          SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                          SDL_BLENDOPERATION_ADD);
    }
    if (name == "premultiplied") {
        return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                          SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                          SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    }
    return SDL_BLENDMODE_BLEND;
}

bool readQuads(const std::string& path, int* width, int* height, std::vector<Command>* commands) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line) || std::sscanf(line.c_str(), "frame %d %d", width, height) != 2) return false;
    while (std::getline(in, line)) {
        if (line.rfind("cmd ", 0) != 0) return false;
        Command c;
        size_t vertices = 0, indices = 0;
        std::istringstream head(line.substr(4));
        head >> c.blend >> vertices >> indices;
        std::getline(head >> std::ws, c.source);
        for (size_t i = 0; i < vertices; ++i) {
            if (!std::getline(in, line)) return false;
            SDL_Vertex v{};
            unsigned r = 0, g = 0, b = 0, a = 0;
            if (std::sscanf(line.c_str(), "v %f %f %f %f %u %u %u %u", &v.position.x, &v.position.y, &v.tex_coord.x,
                            &v.tex_coord.y, &r, &g, &b, &a) != 8)
                return false;
            v.color = {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), static_cast<Uint8>(a)};
            c.vertices.push_back(v);
        }
        if (!std::getline(in, line) || line.rfind("i", 0) != 0) return false;
        std::istringstream idx(line.substr(1));
        for (int i = 0; idx >> i;) c.indices.push_back(i);
        if (c.indices.size() != indices) return false;
        commands->push_back(std::move(c));
    }
    return true;
}

// A picture file as a texture; premultiplied copies for premultiplied drawing, as the game.
SDL_Texture* loadPicture(SDL_Renderer* renderer, const std::string& file, bool premultiply) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return nullptr;
    if (premultiply) {
        SDL_PremultiplyAlpha(argb->w, argb->h, SDL_PIXELFORMAT_ARGB8888, argb->pixels, argb->pitch,
                             SDL_PIXELFORMAT_ARGB8888, argb->pixels, argb->pitch);
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, argb);
    SDL_FreeSurface(argb);
    if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: raw_sdl_frame QUADS FRAMES [--window]\n");
        return 2;
    }
    const std::string quads = argv[1];
    const long frames = std::strtol(argv[2], nullptr, 10);
    const bool windowed = argc > 3 && std::string(argv[3]) == "--window";
    int width = 0, height = 0;
    std::vector<Command> commands;
    if (frames < 0 || !readQuads(quads, &width, &height, &commands) || width <= 0 || height <= 0) {
        std::fprintf(stderr, "raw_sdl_frame: cannot read %s\n", quads.c_str());
        return 2;
    }
    if (!windowed) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "raw_sdl_frame: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("raw", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (windowed ? SDL_RENDERER_PRESENTVSYNC : 0))
               : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "raw_sdl_frame: %s\n", SDL_GetError());
        return 1;
    }
    std::map<std::string, SDL_Texture*> pictures;
    size_t drawn = 0, skipped = 0;
    for (Command& c : commands) {
        if (c.source == "text" || c.source == "target") {
            ++skipped;  // no file to draw it from
            continue;
        }
        if (c.source != "none") {
            const std::string key = c.blend + " " + c.source;
            auto it = pictures.find(key);
            if (it == pictures.end()) it = pictures.emplace(key, loadPicture(renderer, c.source, c.blend == "premultiplied")).first;
            c.texture = it->second;
            if (!c.texture) {
                ++skipped;
                continue;
            }
        }
        ++drawn;
    }
    const Uint64 start = SDL_GetPerformanceCounter();
    for (long f = 0; f < frames; ++f) {
        for (SDL_Event e; SDL_PollEvent(&e);) {
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const Command& c : commands) {
            if (c.source != "none" && !c.texture) continue;
            if (c.texture) {
                SDL_SetTextureBlendMode(c.texture, blendFor(c.blend));
            } else {
                SDL_SetRenderDrawBlendMode(renderer, blendFor(c.blend));
            }
            SDL_RenderGeometry(renderer, c.texture, c.vertices.data(), static_cast<int>(c.vertices.size()),
                               c.indices.data(), static_cast<int>(c.indices.size()));
        }
        SDL_RenderPresent(renderer);
    }
    Uint32 pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    const double loop = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
    std::printf("frames %ld commands %zu skipped %zu pictures %zu seconds %.6f\n", frames, drawn, skipped,
                pictures.size(), loop);
    for (auto& [key, texture] : pictures)
        if (texture) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
