// sdl_capture.cpp — reading the renderer's pictures back (see sdl_capture.h).
#include "sdl_capture.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "eng/log.h"

namespace eng::sdl {

namespace {

// Rows y to y + rows of the current target, as RGBA (logged when they cannot be read).
bool readRows(SDL_Renderer* renderer, int y, int rows, int width, uint8_t* rgba) {
    const SDL_Rect strip{0, y, width, rows};
    if (SDL_RenderReadPixels(renderer, &strip, SDL_PIXELFORMAT_RGBA32, rgba, width * 4) == 0) return true;
    logTag("sdl", "cannot read pixels back: %s", SDL_GetError());
    return false;
}

const char* blendName(BlendMode blend) {
    switch (blend) {
        case BlendMode::Additive: return "additive";
        case BlendMode::Premultiplied: return "premultiplied";
        case BlendMode::Alpha: break;
    }
    return "alpha";
}

}  // namespace

bool readPixels(SDL_Renderer* renderer, SDL_Texture* target, int width, int height, Image* image) {
    image->width = width;
    image->height = height;
    image->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    SDL_SetRenderTarget(renderer, target);
    bool read = true;
    // A strip at a time: for a whole screenshot SDL's buffer would be 3 MB more at once.
    for (int y = 0; y < height && read; y += FrameCapture::kReadbackRows) {
        read = readRows(renderer, y, std::min(FrameCapture::kReadbackRows, height - y), width, image->at(0, y));
    }
    if (target) SDL_SetRenderTarget(renderer, nullptr);
    return read;
}

void FrameCapture::beginFrame(int width, int height) {
    count_ = 0;
    width_ = width;
    height_ = height;
}

void FrameCapture::keep(const DrawList& list, bool clearsWindow) {
    // Copy-assigning into kept lists reuses their memory.
    if (clearsWindow) count_ = 0;
    if (count_ < lists_.size()) {
        lists_[count_] = list;
    } else {
        lists_.push_back(list);
    }
    ++count_;
}

void FrameCapture::drawInto(SDL_Renderer* renderer, SDL_Texture* shot, int width, int height,
                            const Redraw& redraw) const {
    SDL_SetRenderTarget(renderer, shot);
    if (width_ > 0 && height_ > 0) {
        SDL_RenderSetScale(renderer, static_cast<float>(width) / width_, static_cast<float>(height) / height_);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (size_t i = 0; i < count_; ++i) redraw(lists_[i]);
}

bool FrameCapture::readScreenshot(SDL_Renderer* renderer, SDL_Texture* shot, int width, int height,
                                  const Redraw& redraw, Image* image) const {
    drawInto(renderer, shot, width, height, redraw);
    const bool read = readPixels(renderer, shot, width, height, image);
    // What the window shows is opaque.
    for (size_t i = 3; i < image->rgba.size(); i += 4) image->rgba[i] = 255;
    return read;
}

bool FrameCapture::saveScreenshot(SDL_Renderer* renderer, SDL_Texture* shot, const std::string& path, int width,
                                  int height, const Redraw& redraw) const {
    drawInto(renderer, shot, width, height, redraw);
    // Read back a strip at a time and written out as it comes, so the picture is never held whole
    // (3 MB more at the scripted run's peak).
    std::vector<uint8_t> strip(static_cast<size_t>(width) * kReadbackRows * 4);
    int first = 0, rows = 0;
    const bool saved = savePngRows(path, width, height, [&](int y) -> const uint8_t* {
        if (y >= first + rows) {
            first = y;
            rows = std::min(kReadbackRows, height - y);
            if (!readRows(renderer, first, rows, width, strip.data())) return nullptr;
            // What the window shows is opaque.
            for (size_t i = 3; i < strip.size(); i += 4) strip[i] = 255;
        }
        return strip.data() + static_cast<size_t>(y - first) * width * 4;
    });
    SDL_SetRenderTarget(renderer, nullptr);
    return saved;
}

std::string FrameCapture::quadsText(const SourceOf& sourceOf) const {
    std::string out;
    char line[160];
    auto add = [&](const char* format, auto... values) {
        const int n = std::snprintf(line, sizeof line, format, values...);
        if (n > 0) out.append(line, std::min(static_cast<size_t>(n), sizeof line - 1));
    };
    add("frame %d %d\n", width_, height_);
    for (size_t l = 0; l < count_; ++l) {
        const DrawList& list = lists_[l];
        for (const DrawCommand& cmd : list.commands()) {
            if (size_t{cmd.firstIndex} + cmd.indexCount > list.indices().size()) continue;
            if (size_t{cmd.firstVertex} + cmd.vertexCount > list.vertices().size()) continue;
            const char* source = cmd.texture != 0 ? sourceOf(cmd.texture) : "none";
            if (!source) continue;
            add("cmd %s %u %u ", blendName(cmd.blend), cmd.vertexCount, cmd.indexCount);
            out += source;
            out += "\n";
            for (uint32_t i = 0; i < cmd.vertexCount; ++i) {
                const DrawVertex& v = list.vertices()[cmd.firstVertex + i];
                add("v %.3f %.3f %.6f %.6f %u %u %u %u\n", v.x, v.y, v.u, v.v, v.r, v.g, v.b, v.a);
            }
            out += "i";
            for (uint32_t i = 0; i < cmd.indexCount; ++i) add(" %d", list.indices()[cmd.firstIndex + i]);
            out += "\n";
        }
    }
    return out;
}

bool FrameCapture::saveQuads(const std::string& path, const SourceOf& sourceOf) const {
    // Written through SDL's file functions, like every other file the backend touches.
    const std::string out = quadsText(sourceOf);
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = SDL_RWwrite(file, out.data(), 1, out.size()) == out.size();
    return SDL_RWclose(file) == 0 && ok;
}

}  // namespace eng::sdl
