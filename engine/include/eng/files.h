// files.h — the one way the engine reads resource files.
//
// Every resource read (pictures and the PNG header check, particle files, sounds, fonts) asks the
// file source of the running engine for the file's bytes. The source is plain files unless the
// program names another in EngineSetup: the SDL backend's reads through SDL_RWops, which on a
// phone is the only way into the application package. Writing (the settings store, saved
// pictures) goes to the writable folder, which is the program's to name.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace eng {

// No resource is larger; a bigger file is refused rather than read into memory.
constexpr size_t kMaxResourceBytes = size_t{64} << 20;

class FileSource {
public:
    virtual ~FileSource() = default;
    // Reads the whole file at `path` (a full resource path) into *bytes. False, with the reason in
    // *error, when it cannot be read or is larger than `limit` bytes.
    virtual bool read(const std::string& path, size_t limit, std::string* bytes, std::string* error) = 0;
};

// Plain files of the local file system.
std::shared_ptr<FileSource> plainFileSource();

// Reads a resource by its full path (see resourcePath) through the running engine's source.
bool readResource(const std::string& path, std::string* bytes, std::string* error = nullptr);

}  // namespace eng
