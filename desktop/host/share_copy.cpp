/*
 * Copies the run's photo into the pictures folder under a free name and words the outcome for the
 * player. sharePhoto reports through ShareResult: on failure `saved` stays empty and `note` says
 * why. noPhotoToShare judges only the capture's state and looks at no file.
 */
#include "host/share_copy.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "eng/director.h"
#include "eng/whole_file.h"

namespace fs = std::filesystem;

namespace {
constexpr const char kNoPhotoYet[] = "Nothing to share yet: take a photo first";
}  // namespace

const char* noPhotoToShare(eng::PictureSave capture) {
    switch (capture) {
        case eng::PictureSave::Written: return nullptr;
        case eng::PictureSave::Failed: return "Nothing to share: the photo could not be saved";
        case eng::PictureSave::None:
        // A queued capture is not written yet, so it reads the same as none.
        case eng::PictureSave::Queued: break;
    }
    return kNoPhotoYet;
}

ShareResult sharePhoto(const std::string& photo, const std::string& picturesDir, const std::string& stem) {
    ShareResult r;
    std::error_code ec;
    if (!fs::is_regular_file(photo, ec)) {
        r.note = kNoPhotoYet;
        return r;
    }
    fs::create_directories(picturesDir, ec);
    fs::path target = fs::path(picturesDir) / (stem + ".png");
    // symlink_status does not follow links, so even a dangling link counts as a taken name. With
    // x.png and x-2.png there, the copy becomes x-3.png.
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n)
        target = fs::path(picturesDir) / (stem + "-" + std::to_string(n) + ".png");
    std::string error;
    int err = 0;
    if (!eng::copyWholeFile(photo, target.string(), &error, &err)) {
        r.note = err == ENOSPC ? "Cannot save the picture: the disk is full"
                          : "Cannot save the picture: " + error;
        return r;
    }
    r.saved = target.string();
    const char* home = std::getenv("HOME");
    r.note = "Picture saved to " + homeShortened(r.saved, home ? home : "");
    return r;
}

std::string homeShortened(const std::string& path, const std::string& home) {
    std::string root = home;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // The character after the home part must be '/': with home "/home/u", "/home/u2/x.png" stays
    // whole.
    if (root.empty() || root == "/" || path.size() <= root.size() || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/')
        return path;
    // Built in steps: GCC 12 at -O3 (the release build) takes "~" + substr for an overlapping copy.
    std::string shortened = "~";
    shortened.append(path, root.size(), std::string::npos);
    return shortened;
}
