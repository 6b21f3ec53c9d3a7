// share_copy.h — the desktop host's share: the photo this run took copied into the pictures folder.
#pragma once

#include <string>

namespace eng {
enum class PictureSave;  // eng/director.h
}

struct ShareResult {
    std::string saved;  // the new file, empty when nothing was saved
    std::string note;   // what to tell the player
};

// Why there is no photo to share, or null when there is one: only a photo this run's last
// capture wrote whole (`capture`, the capture's own word on it) is the player's. Whatever else
// lies under its name (an earlier run's photo, one a failed capture emptied or could not remove)
// is not to be handed out.
const char* noPhotoToShare(eng::PictureSave capture);

// Copies `photo` into `picturesDir` under a dated name `stem`.png (or stem-2.png, ...), through a
// temporary file, so the folder never holds a cut-off copy.
ShareResult sharePhoto(const std::string& photo, const std::string& picturesDir, const std::string& stem);

// `path` with the home folder `home` written "~" ("~/Pictures/x.png"), as the player knows it;
// as it is outside it (or without a home).
std::string homeShortened(const std::string& path, const std::string& home);
