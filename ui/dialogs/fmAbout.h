#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;

// The About box: the program's version, the system it runs on and its
// memory, and a link to the program's web site. Created once and reused, so
// it is refilled before every showing. User-interface thread.
class TfmAbout : public QDialog {
    Q_OBJECT
public:
    static constexpr int ImageWidth = 124;
    // The web site the link label names and opens.
    static constexpr const char* DefaultWebAddress = "https://corvane-jukebox.example.org/";

    // programFolder holds Images/About.bmp, the picture on the left.
    explicit TfmAbout(const std::string& programFolder, QWidget* parent = nullptr);

    const std::string& WebAddress() const { return FWebAddress; }
    void SetWebAddress(const std::string& address);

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

private:
    std::string FWebAddress = DefaultWebAddress;
};
