// pictures_dir.h — the folder a shared photo goes to: the user's pictures folder, as the desktop
// defines it (xdg-user-dirs), else ~/Pictures.
#pragma once

#include <string>

// The pictures folder from what the desktop says, in the order it is asked: what
// `xdg-user-dir PICTURES` printed (empty when it could not run), then the user-dirs.dirs file's
// text (empty when there is none); ~/Pictures when neither names a folder. The home folder
// itself, which xdg-user-dir prints for a folder never chosen (and user-dirs.dirs holds for one
// turned off), names none; nor does a relative path.
std::string picturesDirFrom(const std::string& fromCommand, const std::string& userDirs, const std::string& home);

// The pictures folder of the user running the program: xdg-user-dir run without a shell, then
// $XDG_CONFIG_HOME/user-dirs.dirs (or ~/.config/user-dirs.dirs).
std::string defaultPicturesDir();
