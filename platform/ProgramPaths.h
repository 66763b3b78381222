#pragma once

#include <string>

namespace platform {

// The folder that holds the executable and everything shipped with it
// (decoder libraries, Images/, TipsOfDay.txt, help): CORVANE_PROGRAM_DIR when
// set, else the folder of the running executable. Ends with "/".
std::string ProgramFolder();

// The folder for everything the program writes: CORVANE_HOME when set, else
// $XDG_DATA_HOME/CorvaneJukebox/ (~/.local/share/CorvaneJukebox/ by default).
// Created with mode 0700 when missing. Ends with "/".
std::string WorkPath();

// The home folder ($HOME, else the password database), without a trailing "/".
std::string HomeFolder();

// An XDG base folder: the variable's value when it is an absolute path, else
// the home folder + "/" + defaultBelowHome (the XDG rule). No trailing "/".
std::string XdgFolder(const char* variable, const char* defaultBelowHome);

// path with a trailing "/" unless it is empty or already has one.
std::string WithTrailingSlash(std::string path);
// path without its trailing "/"s, except for the root "/" itself.
std::string WithoutTrailingSlash(std::string path);

} // namespace platform
