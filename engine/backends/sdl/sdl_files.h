// sdl_files.h — resource files through SDL_RWops (the engine's file source for the SDL backend).
//
// Implements
//   [x] eng::FileSource on SDL_RWops: SDL_RWFromFile by default, which on a phone also opens
//       asset names inside the application package; or any opener the program gives (a zip or
//       an in-memory table read through SDL)
//   [x] the writable folder a phone's host gives (the app's internal storage)
// Lacks
//   [ ] streaming: a file is read whole (every resource is small; music stays in memory)
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "eng/files.h"

struct SDL_RWops;

namespace eng::sdl {

// Opens a resource for reading, or returns null (SDL_GetError may say why).
using ResourceOpener = std::function<SDL_RWops*(const std::string& path)>;

// The file source that reads every resource through `open` (null: SDL_RWFromFile).
std::shared_ptr<FileSource> fileSource(ResourceOpener open = nullptr);

// The folder the platform gives the app for its own files: the internal storage the phone's host
// names, or SDL's per-user folder elsewhere. Empty when there is none.
std::string platformWritableDir();

}  // namespace eng::sdl
