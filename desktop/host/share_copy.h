// share_copy.h — the desktop host's share: the last photo copied into the pictures folder.
#pragma once

#include <string>

struct ShareResult {
    std::string saved;  // the new file, empty when nothing was saved
    std::string note;   // what to tell the player
};

// Copies `photo` into `picturesDir` under a dated name `stem`.png (or stem-2.png, ...), through a
// temporary file, so the folder never holds a cut-off copy.
ShareResult sharePhoto(const std::string& photo, const std::string& picturesDir, const std::string& stem);
