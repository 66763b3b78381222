/*
 * Finds, decodes and converts a skin picture, giving a null image at the first step that fails,
 * which ReloadSkinImage takes as the sign to leave its target alone.
 */
#include "ui/SkinImage.h"

#include "platform/DebugLog.h"
#include "platform/ImageFile.h"

namespace ui {

QImage LoadSkinImage(const std::string& folder, const std::string& name) {
    // With no folder set there is neither a search nor a log line.
    if (folder.empty())
        return {};
    const std::string path = platform::FindFileIgnoringCase(folder, name);
    if (path.empty())
        return {};
    QImage picture = platform::ReadImageFile(path);
    if (picture.isNull()) {
        platform::DebugLog("Skin picture cannot be read: " + path);
        return {};
    }
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void ReloadSkinImage(QImage& target, const std::string& folder, const std::string& name) {
    QImage picture = LoadSkinImage(folder, name);
    if (!picture.isNull())
        target = std::move(picture);
}

} // namespace ui
