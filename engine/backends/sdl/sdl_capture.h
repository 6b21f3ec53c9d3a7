// sdl_capture.h — what the renderer reads back: the last frame as a screenshot or as text, render
// targets and the window as RGBA rows.
//
// The renderer keeps each window draw list here as it draws it, and hands a screenshot the
// target to draw into and the function that draws a list; capture does the rest.
//
// Implements
//   [x] the frame's window draw lists, kept as they are drawn (copy-assigned into the lists kept
//       before: no allocation once warm), so a screenshot taken after present() is still the
//       frame
//   [x] screenshots: the kept lists drawn again into an off-screen target of the asked size
//       (full resolution whatever the window's), read back kReadbackRows rows at a time and
//       written out as they come, opaque, so the picture is never held whole; or read back
//       into memory (to compare frames)
//   [x] reading a render target or the window back as RGBA rows, kReadbackRows at a time (SDL
//       reads through a buffer of its own as big as what is asked for)
//   [x] the last frame's triangles as text (saveQuads), for a raw SDL program to draw the same
// Lacks
//   [ ] reading back without waiting for the GPU (pixel buffer objects)
//   [ ] saving anything but PNG
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "eng/backend.h"
#include "sdl_png.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng::sdl {

// Reads a target of the renderer (the window when null) back as RGBA rows in memory order
// (row 0 first); false (logged) when it cannot.
bool readPixels(SDL_Renderer* renderer, SDL_Texture* target, int width, int height, Image* image);

class FrameCapture {
public:
    // Rows read back from the GPU at a time.
    static constexpr int kReadbackRows = 64;

    // Draws a kept list into whatever target is current.
    using Redraw = std::function<void(const DrawList& list)>;
    // What a command's texture is, for saveQuads: the picture's file, "text", "target"; null for
    // a texture the renderer does not know (the command is left out).
    using SourceOf = std::function<const char*(uint32_t texture)>;

    // Starts a frame laid out for a window of width x height; the lists kept are dropped.
    void beginFrame(int width, int height);
    // Keeps a list drawn into the window (one that clears it starts the frame's lists over).
    void keep(const DrawList& list, bool clearsWindow);
    // Draws the kept frame into `shot` (a target of width x height) with `redraw` and saves it
    // to `path` as an opaque PNG; the window is the target after.
    bool saveScreenshot(SDL_Renderer* renderer, SDL_Texture* shot, const std::string& path, int width, int height,
                        const Redraw& redraw) const;
    // The same picture read back into `image` instead (RGBA rows, opaque, row 0 the top).
    bool readScreenshot(SDL_Renderer* renderer, SDL_Texture* shot, int width, int height, const Redraw& redraw,
                        Image* image) const;
    // Writes the kept lists as text: "frame W H", then per command "cmd BLEND VERTICES INDICES
    // SOURCE" (BLEND alpha, additive or premultiplied; SOURCE, the rest of the line, from
    // `sourceOf`, "none" for texture 0), a "v X Y U V R G B A" line per vertex (pixels, 0..1
    // over the picture) and an "i ..." line of indices. False when it cannot write.
    bool saveQuads(const std::string& path, const SourceOf& sourceOf) const;
    // The same text, in memory (frames written one after another make a stream a raw program
    // replays).
    std::string quadsText(const SourceOf& sourceOf) const;

private:
    // Draws the kept frame into `shot`, which is the target after.
    void drawInto(SDL_Renderer* renderer, SDL_Texture* shot, int width, int height, const Redraw& redraw) const;

    std::vector<DrawList> lists_;  // lists_[0..count_) are this frame's
    size_t count_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace eng::sdl
