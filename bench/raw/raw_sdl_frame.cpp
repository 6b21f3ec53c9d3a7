// raw_sdl_frame.cpp — a plain SDL program that draws dumped game frames.
//
// The yardstick the whole game program is measured against (scripts/bench-frames): the
// triangles of frames the game wrote (its `quads FILE` script command, or --frame-quads for every
// frame it drew), drawn straight from the picture files, each picture a texture of its own
// (linear filtering, as the game), one SDL_RenderGeometry call per command, in a loop of its own
// with nothing else in it. No engine, no atlas.
//
// Usage: raw_sdl_frame QUADS FRAMES [--window]
//   draws the one frame of QUADS FRAMES times, every frame cleared, drawn and presented and the
//   last pixel read back at the end, so every frame asked for has been drawn when it exits;
//   prints what it drew and the seconds its frame loop took.
// Usage: raw_sdl_frame --replay STREAM [--window] [--in-flight N]
//   draws every frame of STREAM once, in order, as the game drew them (the scripted run's frames,
//   for its memory and time): a picture is made a texture when a frame first draws it and let go
//   once a second of frames has not drawn it; a pixel is read back every N frames (default 2,
//   a phone's swap chain), so no more than that are queued. Prints frames, pictures loaded and
//   seconds.
// Headless (SDL's offscreen video driver) unless --window, which opens a window on the display
// with vsync asked for, as the game's window does.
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

// A picture not drawn for this many frames of a replay is let go (a second at 60 frames).
constexpr long kKeepFrames = 60;

struct Command {
    std::string blend;
    std::string source;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    SDL_Texture* texture = nullptr;
};

struct Frame {
    int width = 0, height = 0;
    std::vector<Command> commands;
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

// Reads the next frame: a "frame W H" line (in *header when it was read already, as the line
// that ended the frame before), then its commands up to the next "frame" line or the end.
// False at the end of the stream or on a line it cannot read (*bad set).
bool readFrame(std::istream& in, std::string* header, Frame* frame, bool* bad) {
    *bad = false;
    std::string line = *header;
    header->clear();
    if (line.empty() && !std::getline(in, line)) return false;
    frame->commands.clear();
    if (std::sscanf(line.c_str(), "frame %d %d", &frame->width, &frame->height) != 2) return !(*bad = true);
    while (std::getline(in, line)) {
        if (line.rfind("frame ", 0) == 0) {
            *header = line;
            return true;
        }
        if (line.rfind("cmd ", 0) != 0) return !(*bad = true);
        Command c;
        size_t vertices = 0, indices = 0;
        std::istringstream head(line.substr(4));
        head >> c.blend >> vertices >> indices;
        std::getline(head >> std::ws, c.source);
        for (size_t i = 0; i < vertices; ++i) {
            if (!std::getline(in, line)) return !(*bad = true);
            SDL_Vertex v{};
            unsigned r = 0, g = 0, b = 0, a = 0;
            if (std::sscanf(line.c_str(), "v %f %f %f %f %u %u %u %u", &v.position.x, &v.position.y, &v.tex_coord.x,
                            &v.tex_coord.y, &r, &g, &b, &a) != 8)
                return !(*bad = true);
            v.color = {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), static_cast<Uint8>(a)};
            c.vertices.push_back(v);
        }
        if (!std::getline(in, line) || line.rfind("i", 0) != 0) return !(*bad = true);
        std::istringstream idx(line.substr(1));
        for (int i = 0; idx >> i;) c.indices.push_back(i);
        if (c.indices.size() != indices) return !(*bad = true);
        frame->commands.push_back(std::move(c));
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

// The pictures drawn so far, each loaded once: a command's texture by its blend and file, and
// the frame it was last drawn on.
class Pictures {
public:
    explicit Pictures(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~Pictures() {
        for (auto& [key, p] : pictures_)
            if (p.texture) SDL_DestroyTexture(p.texture);
    }
    // Gives every command of the frame drawn from a picture file its texture (null when the
    // file cannot be read).
    void attach(Frame& frame, long number) {
        for (Command& c : frame.commands) {
            if (c.source == "none" || c.source == "text" || c.source == "target") continue;
            auto it = pictures_.find(c.blend + " " + c.source);
            if (it == pictures_.end()) {
                it = pictures_.emplace(c.blend + " " + c.source,
                                       Picture{loadPicture(renderer_, c.source, c.blend == "premultiplied"), 0})
                         .first;
                ++loaded_;
            }
            it->second.lastDrawn = number;
            c.texture = it->second.texture;
        }
    }
    // Lets go of the pictures no frame has drawn since `number` - kKeepFrames.
    void forgetOlderThan(long number) {
        for (auto it = pictures_.begin(); it != pictures_.end();) {
            if (it->second.lastDrawn + kKeepFrames < number) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = pictures_.erase(it);
            } else {
                ++it;
            }
        }
    }
    size_t loaded() const { return loaded_; }
    size_t held() const { return pictures_.size(); }

private:
    struct Picture {
        SDL_Texture* texture;
        long lastDrawn;
    };
    SDL_Renderer* renderer_;
    std::map<std::string, Picture> pictures_;
    size_t loaded_ = 0;
};

// A command drawn the plain way; false when it has nothing to draw from.
bool draws(const Command& c) { return c.source == "none" || c.texture; }

void drawFrame(SDL_Renderer* renderer, const Frame& frame) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const Command& c : frame.commands) {
        if (!draws(c)) continue;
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

// Waits until every frame presented so far is drawn.
void readOnePixel(SDL_Renderer* renderer) {
    Uint32 pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

double secondsSince(Uint64 start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
}

struct Display {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool open(int width, int height, bool windowed) {
        if (!windowed) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        window = SDL_CreateWindow("raw", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
        renderer = window ? SDL_CreateRenderer(window, -1,
                                               SDL_RENDERER_ACCELERATED | (windowed ? SDL_RENDERER_PRESENTVSYNC : 0))
                          : nullptr;
        return renderer != nullptr;
    }
    ~Display() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// A file of frames being read, its first frame read by open().
struct Frames {
    std::ifstream in;
    std::string header;
    Frame frame;
    bool bad = false;

    // Reads the first frame of `file` and opens a display of its size: 0, or the exit status.
    int open(const std::string& file, bool windowed, Display* display) {
        in.open(file);
        if (!readFrame(in, &header, &frame, &bad) || bad || frame.width <= 0 || frame.height <= 0) {
            std::fprintf(stderr, "raw_sdl_frame: cannot read %s\n", file.c_str());
            return 2;
        }
        if (!display->open(frame.width, frame.height, windowed)) {
            std::fprintf(stderr, "raw_sdl_frame: %s\n", SDL_GetError());
            return 1;
        }
        return 0;
    }
    bool next() { return readFrame(in, &header, &frame, &bad); }
};

int loop(const std::string& quads, long frames, bool windowed) {
    Display display;
    Frames source;
    if (frames < 0) {
        std::fprintf(stderr, "raw_sdl_frame: frames must be 0 or more\n");
        return 2;
    }
    if (const int status = source.open(quads, windowed, &display)) return status;
    Frame& frame = source.frame;
    Pictures pictures(display.renderer);
    pictures.attach(frame, 0);
    size_t drawn = 0, skipped = 0;
    for (const Command& c : frame.commands) draws(c) ? ++drawn : ++skipped;
    const Uint64 start = SDL_GetPerformanceCounter();
    for (long f = 0; f < frames; ++f) {
        for (SDL_Event e; SDL_PollEvent(&e);) {
        }
        drawFrame(display.renderer, frame);
    }
    readOnePixel(display.renderer);
    std::printf("frames %ld commands %zu skipped %zu pictures %zu seconds %.6f\n", frames, drawn, skipped,
                pictures.held(), secondsSince(start));
    return 0;
}

int replay(const std::string& stream, bool windowed, long inFlight) {
    Display display;
    Frames source;
    if (inFlight < 1) {
        std::fprintf(stderr, "raw_sdl_frame: --in-flight must be 1 or more\n");
        return 2;
    }
    if (const int status = source.open(stream, windowed, &display)) return status;
    Frame& frame = source.frame;
    Pictures pictures(display.renderer);
    const Uint64 start = SDL_GetPerformanceCounter();
    long number = 0;
    do {
        for (SDL_Event e; SDL_PollEvent(&e);) {
        }
        pictures.attach(frame, number);
        drawFrame(display.renderer, frame);
        if (++number % inFlight == 0) readOnePixel(display.renderer);
        pictures.forgetOlderThan(number);
    } while (source.next());
    if (source.bad) {
        std::fprintf(stderr, "raw_sdl_frame: %s: a frame after frame %ld cannot be read\n", stream.c_str(), number);
        return 2;
    }
    readOnePixel(display.renderer);
    std::printf("frames %ld pictures %zu seconds %.6f\n", number, pictures.loaded(), secondsSince(start));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool windowed = false;
    long inFlight = 2;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--window") {
            windowed = true;
        } else if (args[i] == "--in-flight" && i + 1 < args.size()) {
            inFlight = std::strtol(args[++i].c_str(), nullptr, 10);
        } else {
            rest.push_back(args[i]);
        }
    }
    if (rest.size() == 2 && rest[0] == "--replay") return replay(rest[1], windowed, inFlight);
    if (rest.size() == 2) return loop(rest[0], std::strtol(rest[1].c_str(), nullptr, 10), windowed);
    std::fprintf(stderr, "usage: raw_sdl_frame QUADS FRAMES [--window]\n"
                         "       raw_sdl_frame --replay STREAM [--window] [--in-flight N]\n");
    return 2;
}
