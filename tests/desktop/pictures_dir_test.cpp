// Where a shared photo goes: the pictures folder xdg-user-dir names, else the one user-dirs.dirs
// names, else ~/Pictures; a folder that is the home folder itself names none.
#include <gtest/gtest.h>

#include <string>

#include "host/pictures_dir.h"

namespace {

// Each row hands picturesDirFrom the command's output, the text of user-dirs.dirs and the home
// folder as plain strings, and compares the folder that comes back.
TEST(PicturesDir, TheDesktopsChoiceFirstThenItsFileThenPictures) {
    const std::string home = "/home/ann";
    // Bilder differs from the fallback name Pictures, so a result of /home/ann/Bilder proves the
    // file was read; the Desktop line ahead of it makes the key matter.
    const std::string file = "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                             "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    // An empty command means xdg-user-dir gave no answer. A trailing slash is dropped, so "$HOME/"
    // is the home folder itself and falls through to /home/ann/Pictures. With an empty home, the
    // $HOME entry is passed over and the result is the relative "Pictures".
    const struct {
        const char* name;
        std::string command, userDirs, home;
        const char* dir;
    } kCases[] = {
        {"xdg-user-dir's answer", "/home/ann/Fotos\n", file, home, "/home/ann/Fotos"},
        {"xdg-user-dir answers the home folder: none chosen", "/home/ann\n", file, home, "/home/ann/Bilder"},
        {"no xdg-user-dir", "", file, home, "/home/ann/Bilder"},
        {"a relative answer is no folder", "Pictures\n", file, home, "/home/ann/Bilder"},
        {"more than one line is no answer", "/a\n/b\n", file, home, "/home/ann/Bilder"},
        {"an absolute folder in the file", "", "XDG_PICTURES_DIR=\"/media/photos/\"\n", home, "/media/photos"},
        {"quotes and escapes as the shell reads them", "", "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n", home,
         "/home/ann/My \"Pics\""},
        {"the last line counts", "", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", home, "/home/ann/B"},
        {"turned off in the file", "", "XDG_PICTURES_DIR=\"$HOME/\"\n", home, "/home/ann/Pictures"},
        {"a commented line", "", "# XDG_PICTURES_DIR=\"$HOME/Old\"\n", home, "/home/ann/Pictures"},
        {"another key only", "", "XDG_PICTURES_DIRS=\"$HOME/Not\"\n", home, "/home/ann/Pictures"},
        {"nothing at all", "", "", home, "/home/ann/Pictures"},
        {"no home", "", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "", "Pictures"},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the name tells which one failed.
    for (const auto& c : kCases) EXPECT_EQ(picturesDirFrom(c.command, c.userDirs, c.home), c.dir) << c.name;
}

}  // namespace
