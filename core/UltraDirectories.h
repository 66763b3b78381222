#pragma once

#include "core/CvnComponent.h"

#include "platform/ShellFolders.h"

#include <string>

// Where the system's special folders are: the scan leaves them out and the
// engines look for their players in them. Every value ends with "/" unless it
// is empty; shell folders without a Linux counterpart are empty.
class TUltraDirectories : public TCvnComponent {
public:
    std::string CurrentDirectory() const;
    std::string WindowsDirectory() const;
    std::string SystemDirectory() const;
    std::string TempPath() const;
    std::string ProgramFiles() const;

    // By index 0 (ApplicationData) to 14 (Templates).
    std::string ShellFolder(platform::ShellFolder folder) const;

    std::string ApplicationData() const { return ShellFolder(platform::ShellFolder::ApplicationData); }
    std::string Cache() const { return ShellFolder(platform::ShellFolder::Cache); }
    std::string Cookies() const { return ShellFolder(platform::ShellFolder::Cookies); }
    std::string Desktop() const { return ShellFolder(platform::ShellFolder::Desktop); }
    std::string Favorites() const { return ShellFolder(platform::ShellFolder::Favorites); }
    std::string Fonts() const { return ShellFolder(platform::ShellFolder::Fonts); }
    std::string History() const { return ShellFolder(platform::ShellFolder::History); }
    std::string NetHood() const { return ShellFolder(platform::ShellFolder::NetHood); }
    std::string Personal() const { return ShellFolder(platform::ShellFolder::Personal); }
    std::string Programs() const { return ShellFolder(platform::ShellFolder::Programs); }
    std::string Recent() const { return ShellFolder(platform::ShellFolder::Recent); }
    std::string SendTo() const { return ShellFolder(platform::ShellFolder::SendTo); }
    std::string StartMenu() const { return ShellFolder(platform::ShellFolder::StartMenu); }
    std::string Startup() const { return ShellFolder(platform::ShellFolder::Startup); }
    std::string Templates() const { return ShellFolder(platform::ShellFolder::Templates); }
};
