/*
 * Decodes pictures under an allocation limit and finds files by name without regard to ASCII case.
 */
#include "platform/ImageFile.h"

#include "platform/TextParsing.h"

#include <QFile>
#include <QImageReader>

#include <filesystem>

namespace platform {

QImage ReadImageFile(const std::string& path, int allocationLimitMB, std::string* error) {
    QImage picture;
    if (path.empty())
        return picture;
    QImageReader reader(QFile::decodeName(path.c_str()));
    reader.setAllocationLimit(allocationLimitMB);
    if (!reader.read(&picture)) {
        if (error != nullptr)
            *error = reader.errorString().toStdString();
        // A fresh null image is returned, so nothing a failed read left in picture gets out.
        return QImage();
    }
    return picture;
}

std::string FindFileIgnoringCase(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path exact = fs::path(folder) / name;
    if (fs::exists(exact, error))
        return exact.string();
    // The error_code forms end the search on a file-system error instead of throwing. When several
    // entries differ only in case, the first one the directory yields wins.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (EqualsIgnoringAsciiCase(it->path().filename().string(), name))
            return it->path().string();
    }
    return {};
}

} // namespace platform
