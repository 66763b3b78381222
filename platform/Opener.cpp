/*
 * Checks folders, files and web addresses, then hands them to the desktop as URLs. When its check
 * fails, an Open function returns false without calling the opener; otherwise it returns what
 * OpenUrl of CurrentOpener reports.
 */
#include "platform/Opener.h"

#include <QDesktopServices>
#include <QFile>

#include <filesystem>

namespace platform {

namespace {

// Not owned: an installed opener has to live until SetOpener replaces it.
Opener* gOpener = nullptr;

QUrl LocalUrl(const std::string& path) {
    std::error_code error;
    // A relative path is resolved against the current directory, because the desktop's handler may
    // run in another one.
    const std::string absolute = std::filesystem::absolute(path, error).string();
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(absolute)));
}

} // namespace

bool QtOpener::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

Opener& CurrentOpener() {
    static QtOpener desktop;
    return gOpener != nullptr ? *gOpener : desktop;
}

void SetOpener(Opener* opener) {
    gOpener = opener;
}

bool OpenFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error) &&
           CurrentOpener().OpenUrl(LocalUrl(path));
}

bool OpenFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error) &&
           CurrentOpener().OpenUrl(LocalUrl(path));
}

bool IsWebAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

bool OpenWebPage(const std::string& address) {
    // Parsed in the same strict mode as in the check, so both see the same URL.
    return IsWebAddress(address) &&
           CurrentOpener().OpenUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

} // namespace platform
