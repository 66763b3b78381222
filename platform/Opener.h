#pragma once

#include <QUrl>

#include <string>

namespace platform {

// Hands a folder, a file or a web page to the desktop to show. Every caller
// goes through the free functions below, which check what may be opened; the
// program installs QtOpener, tests a recording fake.
class Opener {
public:
    virtual ~Opener() = default;
    virtual bool OpenUrl(const QUrl& url) = 0;
};

// The desktop's handler for the address (QDesktopServices::openUrl). Needs a
// QGuiApplication; user-interface thread.
class QtOpener : public Opener {
public:
    bool OpenUrl(const QUrl& url) override;
};

// The opener of this process: a QtOpener until SetOpener installs another
// (nullptr restores the QtOpener).
Opener& CurrentOpener();
void SetOpener(Opener* opener);

// An existing folder, shown in the file manager; false for anything else.
bool OpenFolder(const std::string& path);
// An existing regular file, opened by its default application; false for anything else.
bool OpenFile(const std::string& path);
// Whether the text is an http or https address with a host.
bool IsWebAddress(const std::string& address);
// A web address (above), shown in the browser; false for any other text, so
// outside text can never start a program.
bool OpenWebPage(const std::string& address);

} // namespace platform
