#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QLabel;

// The About box: the program's version, the system it runs on and its
// memory, and a link to the program's web site or, without one, its help.
// Created once and reused, so it is refilled before every showing.
// User-interface thread.
class TfmAbout : public QDialog {
    Q_OBJECT
public:
    static constexpr int ImageWidth = 124;
    // What the link label shows for the program's own help.
    static constexpr const char* HelpLinkText = "Corvane Jukebox Help";

    // programFolder holds Images/About.bmp, the picture on the left.
    explicit TfmAbout(const std::string& programFolder, QWidget* parent = nullptr);

    // The page the link leads to: a web address is shown as it stands, any
    // other page (the help) as HelpLinkText.
    void SetLink(const std::string& page);
    // Opens the link's page; the box itself opens nothing.
    std::function<void()> OnLinkActivated;

    // Fills the labels and shows the box modally; true.
    bool Execute();
    void Fill();

    // Total physical memory in whole megabytes, rounded up from the tenths:
    // "512 MB" for 511.5 MB and for 512 MB alike.
    static std::string MemoryText(uint64_t bytes);
    // The system's name and its kernel release: "Debian GNU/Linux 12 (bookworm) ( Linux 6.1.0 )".
    static std::string SystemVersionText(const std::string& systemName, const std::string& kernelRelease);

    QLabel* Image;
    QLabel* labelFileVersion;
    QLabel* labelWindowsVersion;
    QLabel* labelWindowsMemory;
    QLabel* labelWebSite;
};
